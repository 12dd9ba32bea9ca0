#pragma once
// A Word document (Office Open XML, .docx) of our own making: paragraphs in the body style,
// level-2 headings, page breaks and inline pictures, on A4 pages. Everything is kept in memory
// until package() zips it, so nothing reaches a file before the document is complete.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mupdf/bytes.h"

namespace velumo::engine::docx {

enum class PictureFormat { jpeg, png };

// An encoded picture file and its size in pixels (its aspect ratio gives the height).
struct Picture {
    mu::Bytes data;
    PictureFormat format = PictureFormat::png;
    int pixel_width = 0;
    int pixel_height = 0;
};

class Writer {
public:
    // Text is UTF-8; characters XML cannot carry (most control characters) are left out.
    void add_heading_2(std::string_view text);
    // One run; size_pt, when given, is rounded to the half point Word stores.
    void add_paragraph(std::string_view text, bool bold = false, std::optional<double> size_pt = std::nullopt);
    // In a paragraph of its own, width_inches wide. Throws std::invalid_argument for a picture
    // without pixels or a width that is not positive.
    void add_picture(Picture picture, double width_inches);
    void add_page_break();

    // The .docx file's bytes. Throws Failure when the parts cannot be zipped.
    mu::Bytes package() const;

private:
    std::string body_;
    std::vector<Picture> pictures_;  // word/media/image{n}, relationship rId{n + 1}
};

}  // namespace velumo::engine::docx
