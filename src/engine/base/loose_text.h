#pragma once
// Loose comparison of Turkish text: I, İ, ı and i compare equal and case is otherwise ignored
// (IŞIK, ışık and işik all give "işik"). UTF-8 in, UTF-8 out; never throws on malformed input
// (invalid bytes become U+FFFD).

#include <string>
#include <string_view>

namespace velumo::engine {

// İ -> i, I -> ı, full Unicode case folding, ı -> i; in that order, so no combining dot appears.
std::string loose(std::string_view text);
// loose() after stripping surrounding punctuation and quotes: . , ; : ! ? ( ) [ ] " ' « » “ ” ‘ ’
std::string loose_token(std::string_view text);
// Whether loose_token strips this character from the ends of a word.
bool is_token_edge(char32_t c);

}  // namespace velumo::engine
