#pragma once
// How the text of one line continues the text of the line above it in a paragraph.

#include <string>

namespace velumo::engine {

// True when `before` ends with a word the line end broke with a hyphen (hyphen-minus, U+2010 or a
// soft hyphen after a letter) and `after` goes on with a lower-case letter: "öğren-" | "cilerin".
bool _hyphen_breaks_word(const std::string& before, const std::string& after);
// Removes the last character (code point) of a non-empty text.
void _erase_last_code_point(std::string& text);

}  // namespace velumo::engine
