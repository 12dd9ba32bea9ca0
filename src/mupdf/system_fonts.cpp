/*
 * Turns font requests into fontconfig queries and accepts an answer only after checking it,
 * because fontconfig offers its nearest font even when nothing really fits. Control enters in two
 * ways: MuPDF calls the installed loader, which hands back an opened font, while the find
 * functions return a SystemFont that names a file and a face. The find functions each build a
 * pattern and pass it to one shared matcher together with their own test of the answer. The loader
 * works with plain buffers and frees its patterns by hand, since a MuPDF error leaves by longjmp,
 * which skips destructors.
 */
#include "system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <mupdf/fitz.h>

#include <cstring>
#include <initializer_list>

namespace velumo::mu {

namespace {

// The family a PDF font name asks for: "ABCDEF+Calibri-Bold" and "Calibri,Bold" give "Calibri".
void family_of(const char* pdf_name, char* family, std::size_t size) {
    // Only a plus sign at offset 6 ends a subset tag: "ABCDEF+Calibri" is read from "Calibri",
    // while "AB+Calibri" is kept whole.
    const char* plus = std::strchr(pdf_name, '+');
    const char* start = (plus && plus - pdf_name == 6) ? plus + 1 : pdf_name;
    std::size_t n = 0;
    // The bound keeps one byte for the terminator, so a 128-byte buffer takes at most 127
    // characters and a longer name is cut.
    for (const char* p = start; *p && *p != ',' && *p != '-' && n + 1 < size; ++p)
        family[n++] = *p;
    family[n] = '\0';
    // "ArialMT", "TimesNewRomanPSMT": the suffix is the producer's, not the family's.
    for (const char* suffix : {"PSMT", "MT"}) {
        std::size_t len = std::strlen(suffix);
        // The longer suffix is tried first because "PSMT" also ends in "MT": the other order would
        // turn "TimesNewRomanPSMT" into "TimesNewRomanPS". A name that is nothing but the suffix
        // is left alone, so the family does not become empty here.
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
        // Spaces are skipped before this test, so trailing ones do not count, and both names must
        // end together: "Times New Roman" equals "timesnewroman", but "Times" does not equal
        // "TimesNew".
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
    // The bare family is looked up as well as the full name, so a styled spelling of a base-14
    // family is also left to MuPDF.
    if (!family[0] || fz_lookup_base14_font(ctx, family, &base14_size))
        return nullptr;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // The style comes from the flag or from the name: "Calibri-Bold" asks for the bold weight even
    // when bold is 0.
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
        // The strings belong to the match, so the path is copied before the match is destroyed.
        // The path stays empty when the family differs or no file is given, which the test below
        // treats as not found.
        fz_strlcpy(path, reinterpret_cast<const char*>(file), sizeof path);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    FcPatternDestroy(match);
    if (!path[0])
        return nullptr;
    // MuPDF calls this inside its own fz_try, so a failing load only means "not found".
    return fz_new_font_from_file(ctx, name, path, index, 0);
}

// Owns a fontconfig pattern for one query.
class Pattern {
public:
    Pattern() : p_(FcPatternCreate()) {}
    explicit Pattern(FcPattern* p) : p_(p) {}
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern() {
        if (p_)
            FcPatternDestroy(p_);
    }
    FcPattern* get() const { return p_; }

private:
    FcPattern* p_;
};

// Returns a copy, so the text outlives the pattern; a missing value gives an empty string.
std::string string_of(FcPattern* p, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    return FcPatternGetString(p, object, n, &value) == FcResultMatch ? reinterpret_cast<const char*>(value) : "";
}

void add_style(FcPattern* p, bool bold, bool italic) {
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
}

// Matches the pattern; keep says whether the match answers the query.
template <class Keep>
std::optional<SystemFont> match(FcPattern* pattern, Keep keep) {
    // Both substitutions have to run before FcFontMatch, and they change the caller's pattern in
    // place.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    Pattern found(FcFontMatch(nullptr, pattern, &result));
    if (!found.get() || !keep(found.get()))
        return std::nullopt;
    SystemFont font{string_of(found.get(), FC_FILE), 0, string_of(found.get(), FC_FAMILY),
                    string_of(found.get(), FC_POSTSCRIPT_NAME)};
    FcPatternGetInteger(found.get(), FC_INDEX, 0, &font.index);
    if (font.file.empty())
        return std::nullopt;
    return font;
}

bool is_generic(const std::string& family) {
    return family == "serif" || family == "sans-serif" || family == "monospace" || family == "sans" ||
           family == "mono" || family == "emoji" || family == "math" || family == "system-ui" || family == "cursive" ||
           family == "fantasy";
}

// A family fontconfig's rules put in a family's place with a strong binding (its metric-compatible
// clones: Nimbus Roman for Times), not one of the weak generic fallbacks.
bool stands_for(FcPattern* substituted, const std::string& matched) {
    FcPatternIter iter;
    if (!FcPatternFindIter(substituted, &iter, FC_FAMILY))
        return false;
    const int count = FcPatternIterValueCount(substituted, &iter);
    for (int n = 0; n < count; ++n) {
        FcValue value;
        FcValueBinding binding;
        if (FcPatternIterGetValue(substituted, &iter, n, &value, &binding) != FcResultMatch ||
            value.type != FcTypeString)
            continue;
        const char* family = reinterpret_cast<const char*>(value.u.s);
        if (binding != FcValueBindingWeak && !is_generic(family) && same_family(family, matched.c_str()))
            return true;
    }
    return false;
}

bool has_char(FcPattern* font, char32_t c) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, c);
}

}  // namespace

std::optional<SystemFont> find_family_font(const std::string& pdf_name, bool bold, bool italic) {
    const char* plus = std::strchr(pdf_name.c_str(), '+');
    const std::string name = (plus && plus - pdf_name.c_str() == 6) ? std::string(plus + 1) : pdf_name;
    {
        // The PostScript name already fixes the style, so bold and italic play no part here:
        // "LiberationSerif-Bold" finds the bold face even when bold is false.
        Pattern exact;
        FcPatternAddString(exact.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
        auto found = match(exact.get(), [&](FcPattern* f) { return string_of(f, FC_POSTSCRIPT_NAME) == name; });
        if (found)
            return found;
    }
    char family[128];
    family_of(name.c_str(), family, sizeof family);
    if (!family[0])
        return std::nullopt;
    Pattern pattern;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    add_style(pattern.get(), bold, italic);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    // The copy keeps the family list and its bindings as the rules left them, before match()
    // changes the pattern again; stands_for reads the bindings from it.
    Pattern substituted(FcPatternDuplicate(pattern.get()));
    return match(pattern.get(), [&](FcPattern* f) {
        const std::string matched = string_of(f, FC_FAMILY);
        return same_family(matched.c_str(), family) || stands_for(substituted.get(), matched);
    });
}

std::optional<SystemFont> find_named_family(const std::string& family, bool bold, bool italic) {
    Pattern pattern;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    add_style(pattern.get(), bold, italic);
    return match(pattern.get(),
                 [&](FcPattern* f) { return same_family(string_of(f, FC_FAMILY).c_str(), family.c_str()); });
}

std::optional<SystemFont> find_font_with(char32_t c, bool bold, bool italic, bool serif) {
    Pattern pattern;
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, c);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars);
    // The pattern holds its own reference to the set, so this one can be released now.
    FcCharSetDestroy(chars);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(serif ? "serif" : "sans-serif"));
    add_style(pattern.get(), bold, italic);
    // The character set only steers the ranking, so the chosen font may still lack the character
    // and has to be checked.
    return match(pattern.get(), [&](FcPattern* f) { return has_char(f, c); });
}

void install_system_font_loader(fz_context* ctx) noexcept {
    // The two null arguments leave MuPDF without a system loader for CJK and for fallback fonts.
    fz_install_load_system_font_funcs(ctx, load_system_font, nullptr, nullptr);
}

}  // namespace velumo::mu
