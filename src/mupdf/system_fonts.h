#pragma once
// Lets MuPDF use fonts installed on the system (through fontconfig) for fonts a PDF names but does
// not embed, instead of drawing empty boxes. Only a system font whose family matches the requested
// name is used; the base-14 names keep MuPDF's own metric-compatible fonts.

#include <optional>
#include <string>

extern "C" {
typedef struct fz_context fz_context;
}

namespace velumo::mu {

// An installed font file as fontconfig names it.
struct SystemFont {
    std::string file;
    int index = 0;  // the face within a collection
    std::string family;
    std::string postscript_name;
};

// The installed font a PDF font name stands for ("ABCDEF+LiberationSerif-Bold", "TimesNewRomanPSMT"):
// the one with that PostScript name, else one of its family (or a family fontconfig puts in its
// place, such as a metric-compatible clone) in the weight and slant asked for. Nothing when only
// an unrelated default would be found.
std::optional<SystemFont> find_family_font(const std::string& pdf_name, bool bold, bool italic);
// An installed font of exactly this family ("Noto Serif"), in the weight and slant asked for.
std::optional<SystemFont> find_named_family(const std::string& family, bool bold, bool italic);
// The installed font fontconfig prefers that has the character, closest to the weight, slant and
// kind (serif or not) asked for.
std::optional<SystemFont> find_font_with(char32_t c, bool bold, bool italic, bool serif);

// Installs the loader into ctx (and so into its clones). Only C calls: safe inside fz_try.
void install_system_font_loader(fz_context* ctx) noexcept;

}  // namespace velumo::mu
