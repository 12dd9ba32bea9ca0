#pragma once
// The marker a list item starts with: a bullet glyph or an item number ("3.", "b)", "(2)", and a
// reference's "[12]").

#include <optional>
#include <string>
#include <string_view>

namespace velumo::engine {

enum class ListKind { bullet, decimal, lower_letter, upper_letter };

struct ListMarker {
    ListKind kind = ListKind::bullet;
    int number = 0;          // the item's number, counted from 1 ("c)" is 3); 0 for a bullet
    std::string format;      // how the number is written, with %1 for it: "%1.", "%1)", "(%1)", "[%1]"
    char32_t bullet = 0;     // the bullet as it reads: Symbol and Wingdings' private codes as the real ones
    bool weak = false;       // a dash or an asterisk: a list only where several lines start with it
    std::size_t length = 0;  // bytes of the marker and the blanks after it
};

// The marker at the start of a line's text, when something follows it.
std::optional<ListMarker> list_marker(std::string_view text);

// Text with the private-use bullets of Symbol and Wingdings fonts written as real bullets.
std::string with_real_bullets(std::string_view text);

}  // namespace velumo::engine
