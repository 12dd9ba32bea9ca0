#pragma once
// Small UTF-8 helpers shared by the text layer. Malformed UTF-8 is read as U+FFFD.

#include <string>
#include <string_view>
#include <vector>

namespace velumo::engine {

// True for the white space that separates words (Unicode spaces, tabs, line ends).
bool is_blank(char32_t c);
// True when the text is empty or white space only.
bool is_blank_text(std::string_view text);
bool is_lower_letter(char32_t c);
bool is_letter(char32_t c);
std::string trimmed(std::string_view text);
int code_point_count(std::string_view text);
std::u32string code_points(std::string_view text);
void append_utf8(std::string& out, char32_t c);
std::string utf8_of(std::u32string_view text);
// The lines between line breaks (CR, LF or CR LF), and a line's words between blanks.
std::vector<std::u32string> hard_lines(const std::u32string& text);
std::vector<std::u32string> words_of(const std::u32string& line);
// Turkish letters that some producers draw as a base letter with an accent glyph after it
// (s + spacing cedilla, g + spacing breve, I + spacing dot; or the combining forms) made whole.
std::string compose_spacing_accents(std::string_view text);
// The letter a base letter and an accent make together, when Unicode has one: g + U+02D8 (a
// spacing breve) or g + U+0306 (the combining one) give ğ. 0 otherwise.
char32_t composed_letter(char32_t base, char32_t accent);
// True for the spacing forms of accents (U+02D8 breve, U+00B8 cedilla, U+02D9 dot, ...).
bool is_spacing_accent(char32_t c);
// Unicode's composed form (NFC).
std::string nfc(std::string_view text);
// The letters of a text as base letters, in order: its compatibility decomposition (NFKD: a
// ligature gives its letters, a spacing accent a space and a mark) without marks and white space.
// Two drawings of one text (ş whole, or s and a cedilla drawn over it) give the same letters.
std::u32string base_letters(std::u32string_view text);

}  // namespace velumo::engine
