#pragma once
// What MuPDF's structured text extraction finds on one page (counted from 0), copied into plain
// records in page space (points, origin top-left of the displayed page, y down). Every call
// extracts afresh.
// All functions throw mu::Error when MuPDF cannot read the page.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// Style bits of a span, in the usual layout; only bold is read by the rules.
inline constexpr int SPAN_ITALIC = 2;
inline constexpr int SPAN_SERIF = 4;
inline constexpr int SPAN_MONOSPACED = 8;
inline constexpr int SPAN_BOLD = 16;

// A run of characters within one extracted line sharing font, size, style and colour.
struct TextSpan {
    std::string text;             // UTF-8, white space kept
    Rect bbox;                    // union of the characters' boxes
    Point origin;                 // baseline start of the first non-blank character (else the first)
    double size = 0;              // font size in points
    int flags = 0;                // SPAN_* bits
    std::uint32_t color = 0;      // sRGB 0xRRGGBB
    int direction = 0;            // 0, 90, 180 or 270: which way the text runs on the displayed page
    std::string font;             // the font's name as MuPDF loaded it (a subset tag kept)
    std::uintptr_t font_key = 0;  // tells the fonts of one extraction apart (the font's address)
    // Baseline start of each code point of text, in page space. A base letter and the spacing
    // accent drawn over it (groff's s + cedilla) are one composed letter here and in text.
    std::vector<Point> origins;
    std::vector<double> advances;  // each code point's advance along the line, in points
};

// A run of non-blank characters within one extracted line.
struct PageWord {
    std::string text;
    Rect bbox;
    int line = 0;             // the extracted line it stands on, counted over the page from 0
    std::vector<Rect> chars;  // one box per code point of text
};

// One extraction of a page's text (white space kept), for more than one reading of it.
class ExtractedText {
public:
    ExtractedText(const mu::Document& doc, int page);
    fz_stext_page* get() const noexcept { return text_.get(); }
    std::vector<PageWord> words() const;

private:
    mu::STextPageHolder text_;
};

std::vector<PageWord> page_words(const mu::Document& doc, int page);

// A line of text as MuPDF's extraction gives it, characters and white space as they read.
struct DrawnLine {
    std::string text;
    Rect bbox;
    Point origin;       // baseline start of its first character
    int direction = 0;  // as TextSpan::direction
};
// The lines that content operators in the page's user space draw when run on the page with its
// resources, as readers extract them; in page space. Only the operators are read, not the page.
std::vector<DrawnLine> lines_drawn_by(pdf_page* page, std::string_view operators);
// Bounding boxes of the page's filled and stroked paths, as MuPDF's extraction reports them.
std::vector<Rect> vector_path_boxes(const mu::Document& doc, int page);
// Where the page shows anything: its text lines, pictures and paths (annotations included).
std::vector<Rect> content_boxes(const mu::Document& doc, int page);
// The displayed page's rectangle in page space (crop box, rotation applied).
Rect page_bounds(pdf_page* page);
Rect page_bounds(const mu::Document& doc, int page_index);

}  // namespace velumo::engine
