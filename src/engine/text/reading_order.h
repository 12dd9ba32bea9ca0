#pragma once
// The order in which a reader takes the blocks of a page (paragraphs, tables, pictures): each
// column from top to bottom, columns from left to right, and a block that spans columns (a title,
// a wide figure) where it stands, so that the columns above it are read before it and those below
// it after it. Boxes are in the text's reading frame (text_frame.h).

#include <cstddef>
#include <vector>

#include "core/geometry.h"

namespace velumo::engine {

// The page is cut where white space runs through it: down a gutter between columns, or across
// between bands of blocks, and each part is read in turn (an XY cut). Bands that share a gutter
// form one stretch of columns, so paragraph gaps that happen to line up across the columns do not
// cut it; a stretch ends where its columns end level with each other (within `line_height` times
// two), while a column that runs on below a shorter one stays with it. The indices of `boxes` in
// reading order.
std::vector<std::size_t> reading_order(const std::vector<Rect>& boxes, double line_height = 12);

}  // namespace velumo::engine
