#include "system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <mupdf/fitz.h>

#include <cstring>
#include <initializer_list>

namespace velumo::mu {

namespace {

// The family a PDF font name asks for: "ABCDEF+Calibri-Bold" and "Calibri,Bold" give "Calibri".
void family_of(const char* pdf_name, char* family, std::size_t size) {
    const char* plus = std::strchr(pdf_name, '+');
    const char* start = (plus && plus - pdf_name == 6) ? plus + 1 : pdf_name;
    std::size_t n = 0;
    for (const char* p = start; *p && *p != ',' && *p != '-' && n + 1 < size; ++p)
        family[n++] = *p;
    family[n] = '\0';
    // "ArialMT", "TimesNewRomanPSMT": the suffix is the producer's, not the family's.
    for (const char* suffix : {"PSMT", "MT"}) {
        std::size_t len = std::strlen(suffix);
        if (n > len && std::strcmp(family + n - len, suffix) == 0) {
            family[n - len] = '\0';
            break;
        }
    }
}

// Family names compared as PDF producers write them: no spaces, ASCII case ignored.
bool same_family(const char* a, const char* b) {
    for (;;) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (!*a || !*b)
            return !*a && !*b;
        char ca = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        char cb = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
        ++a;
        ++b;
    }
}

fz_font* load_system_font(fz_context* ctx, const char* name, int bold, int italic, int) {
    int base14_size = 0;
    if (!name || fz_lookup_base14_font(ctx, name, &base14_size))
        return nullptr;
    char family[128];
    family_of(name, family, sizeof family);
    if (!family[0] || fz_lookup_base14_font(ctx, family, &base14_size))
        return nullptr;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold || std::strstr(name, "Bold") ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic || std::strstr(name, "Italic") ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;

    char path[1024] = "";
    int index = 0;
    FcChar8* matched_family = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
        same_family(reinterpret_cast<const char*>(matched_family), family) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        fz_strlcpy(path, reinterpret_cast<const char*>(file), sizeof path);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    FcPatternDestroy(match);
    if (!path[0])
        return nullptr;
    // MuPDF calls this inside its own fz_try, so a failing load only means "not found".
    return fz_new_font_from_file(ctx, name, path, index, 0);
}

}  // namespace

void install_system_font_loader(fz_context* ctx) noexcept {
    fz_install_load_system_font_funcs(ctx, load_system_font, nullptr, nullptr);
}

}  // namespace velumo::mu
