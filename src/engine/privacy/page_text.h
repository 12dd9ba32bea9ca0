#pragma once
// A page's words as one run of text, so that what a line end or a group separator splits is
// found whole: the words in extraction order joined by single spaces (line ends too), each code
// point with its box. Letters that a producer drew as a letter and a spacing accent are composed.
// Pages count from 0; page space.

#include <string>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "personal_data.h"

namespace velumo::engine {

struct PageText {
    std::u32string text;
    std::vector<Rect> boxes;  // one per code point; empty for the joining spaces
    std::vector<int> lines;   // the extracted line of each code point
};

PageText page_text(const mu::Document& doc, int page);

// The range's characters, line by line: per line the union of its boxes.
std::vector<Rect> range_boxes(const PageText& page, TextRange range);
// The range's text, and the text around it (up to `around` code points each side, cut at words).
std::string range_text(const PageText& page, TextRange range);
std::string range_context(const PageText& page, TextRange range, std::size_t around = 30);

}  // namespace velumo::engine
