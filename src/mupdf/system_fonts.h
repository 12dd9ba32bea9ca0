#pragma once
// Lets MuPDF use fonts installed on the system (through fontconfig) for fonts a PDF names but does
// not embed, instead of drawing empty boxes. Only a system font whose family matches the requested
// name is used; the base-14 names keep MuPDF's own metric-compatible fonts.

extern "C" {
typedef struct fz_context fz_context;
}

namespace velumo::mu {

// Installs the loader into ctx (and so into its clones). Only C calls: safe inside fz_try.
void install_system_font_loader(fz_context* ctx) noexcept;

}  // namespace velumo::mu
