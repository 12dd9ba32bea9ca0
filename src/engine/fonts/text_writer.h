#pragma once
// The text writer: new text set in the program font, shared by in-place rewriting, text boxes,
// form-field appearances, watermarks and headers. Nothing here uses MuPDF's own text appearance
// synthesis, which maps fonts to Helvetica/WinAnsi and loses ğ ş ı İ.
//
// Three steps, kept apart so that each can be used on its own:
//
//  1. Layout (text_layout.h): text -> PlacedLine records (a line and its baseline start) in a
//     layout space of points with y down: wrap_lines, fill_box.
//  2. Encoding (text_operators below): lines -> PDF content operators drawing them with a named
//     font resource. Each character becomes its 2-byte glyph id (Identity-H, from
//     fz_encode_character); numbers are written without the locale. `to_target` maps layout space
//     into the space of the stream that receives the operators, and its turn is the direction the
//     text runs in.
//  3. A target, where the operators and the font go:
//     - a page: write_lines_on_page() embeds the font (embed_program_font), registers it in the
//       page's resources (register_font_on_page) and appends the operators in a new content stream
//       after the old content, which is wrapped in q/Q. Layout space is page space (origin top-left
//       of the displayed page, y down); it is turned into PDF user space with the inverse page
//       transform, so rotated and cropped pages work.
//     - a form XObject (an annotation's appearance stream): take embed_program_font(doc, font),
//       put it into the XObject's own /Resources << /Font << /name font >> >>, and use
//       text_operators(font, "name", lines, style, Affine::flip_y(h)) as (part of) its stream for
//       a /BBox [0 0 w h]; lay the lines out in the box (0, 0, w, h) with fill_box.
//
// Everything takes borrowed pointers and throws mu::Error when MuPDF fails; nothing is cached
// between calls except by MuPDF itself (its per-document font table).

#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "engine/base/affine.h"
#include "mupdf/holders.h"
#include "program_font.h"
#include "text_layout.h"

namespace velumo::engine {

struct TextStyle {
    double size = 12;  // points
    Rgb color{0, 0, 0};
    double opacity = 1;  // below 1, what is under the text shows through it (write_lines_on_page)
};

// q, fill colour, BT, font, one Tm and Tj per line, ET, Q. Lines with empty text are left out.
std::string text_operators(const ProgramFont& font, std::string_view font_name, const std::vector<PlacedLine>& lines,
                           const TextStyle& style, const Affine& to_target);

// A number as PDF syntax: at most four decimals, never an exponent or a decimal comma.
std::string pdf_number(double value);

// The program font as a Type0 Identity-H font with a ToUnicode map, embedded whole. Embedded once
// per document: a copy already registered on one of its pages (under brand::FONT_NAME) is reused,
// and within one open document MuPDF's font table returns the copy it made before. A copy used
// only inside XObject resources is not looked for after the document is reopened.
mu::ObjHolder embed_program_font(pdf_document* doc, const ProgramFont& font);

// True when the font object is the whole program font file embedded as Type0 Identity-H (not a
// subset of it).
bool is_program_font(pdf_obj* font_object, const ProgramFont& font);

// Puts the font into the page's resources under brand::FONT_NAME, or under that name with a
// number when a different font already holds it; returns the name. A page that has the font keeps it.
std::string register_font_on_page(pdf_page* page, pdf_obj* font_object);

// An ExtGState of that fill and stroke opacity in the page's resources, under a name of the
// program's; returns the name. One the page has already is reused.
std::string register_opacity_on_page(pdf_page* page, double opacity);

// Appends content to the page in the foreground: the old content is wrapped in q/Q first.
void append_page_content(pdf_page* page, std::string_view operators);

// Steps 2 and 3 for a page. layout_to_page maps layout space into page space (identity: the
// lines are in page space already; a turn writes them in that direction).
void write_lines_on_page(pdf_page* page, const ProgramFont& font, const std::vector<PlacedLine>& lines,
                         const TextStyle& style, const Affine& layout_to_page = {});

// One glyph of a line set in several fonts and styles.
struct PlacedGlyph {
    int font = 0;      // index into the resource names handed to the writer
    std::string code;  // the bytes that draw it in that font
    double size = 12;
    Rgb color{0, 0, 0};
    double rise = 0;   // points above the baseline
    double shift = 0;  // points added to its advance (kerning, word space, justification)
};

struct GlyphLine {
    Point origin;  // baseline start, in layout space
    std::vector<PlacedGlyph> glyphs;
};

// q, BT, per line one Tm and then, for each stretch of glyphs sharing font, size, colour and rise,
// Tf, rg, Ts as they change and one TJ whose numbers carry the shifts (they apply to any font,
// Identity-encoded ones too, unlike Tw), ET, Q.
std::string glyph_line_operators(const std::vector<std::string>& font_names, const std::vector<GlyphLine>& lines,
                                 const Affine& to_target);

// Appends the lines to the page in the foreground; layout space is page space turned by
// layout_to_page, as for write_lines_on_page. Returns the operators appended (in the page's user
// space), for reading them back.
std::string write_glyph_lines_on_page(pdf_page* page, const std::vector<std::string>& font_names,
                                      const std::vector<GlyphLine>& lines, const Affine& layout_to_page = {});

}  // namespace velumo::engine
