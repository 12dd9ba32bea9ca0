#pragma once
// The Word export's internal steps: a page's content in reading order, paragraphs rebuilt from the extracted
// lines of each text block, and the pictures of its image blocks. Page space: points, origin at
// the top left of the displayed page, y down. Every call extracts afresh.

#include <variant>
#include <vector>

#include "engine/export/docx_writer.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// One extracted line; a paragraph has the same fields, taken from its first line.
struct ExportLine {
    std::string text;  // the line's characters, white space at both ends removed
    double size = 12;  // of the first character; 12 where it has none
    bool bold = false; // the first character's font is bold
    double x = 0;      // left edge of the line's box
    double y = 0;      // top edge of the line's box
};
using ExportParagraph = ExportLine;  // text: its lines' texts joined with one space

struct StoryImage {
    docx::Picture picture;
    double width = 0;  // of the image's box, points
};

struct StoryEvent {
    double top = 0;
    double left = 0;
    std::variant<StoryImage, ExportParagraph> content;
};

// Whether `right` continues the paragraph that ends with `left`: same size (within 0.6 pt), same
// weight, left edges within max(14, left's size), and right's top 0.7 to 2.2 sizes below left's.
bool _joins_export_line(const ExportLine& left, const ExportLine& right);
// The block's lines grouped into paragraphs, each line joining the group before it when
// _joins_export_line(last line of the group, line) holds.
std::vector<ExportParagraph> _paragraphs_in_block(const std::vector<ExportLine>& lines);
// The page's pictures (image boxes at least 16 × 16 pt) and paragraphs, by top, then left, in
// extraction order where both are equal. Throws mu::Error when the page or an image cannot be read.
std::vector<StoryEvent> _page_story(pdf_page* page);

}  // namespace velumo::engine
