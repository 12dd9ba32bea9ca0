#pragma once
// The page-range syntax users type when extracting pages: "1-3, 5".

#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace velumo::engine {

// Zero-based page indexes for a comma-separated list of page numbers and ranges ("5-3" is 3 to 5),
// in order of first appearance and without repeats. Ranges are checked by their ends, never
// expanded beyond the page count. Throws Failure: a blank text, a piece that is not a whole number
// or range, a page outside 1..page_count (the first one met), or a text of only commas and blanks.
std::vector<int> parse_ranges(std::string_view text, int page_count);

// "Sayfa {number} bu belgede yok." for a one-based page number written as a plain integer.
Failure missing_page(const std::string& number);

}  // namespace velumo::engine
