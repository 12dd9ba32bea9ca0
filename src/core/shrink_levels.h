#pragma once
// The levels of "PDF küçült", in the order the dialog lists them: the longest edge images are
// scaled down to and the JPEG quality they are encoded at.

#include <array>
#include <string_view>

namespace velumo {

struct ShrinkLevel {
    std::string_view name;   // velumo-cli's --level
    std::string_view label;  // the dialog's entry
    int max_edge;
    int quality;
};

inline constexpr std::array<ShrinkLevel, 3> SHRINK_LEVELS = {{
    {"hafif", "Hafif — kalite yüksek", 2200, 82},
    {"orta", "Orta — dengeli", 1600, 65},
    {"guclu", "Güçlü — dosya daha küçük", 1100, 45},
}};

// The level preselected in the dialog and taken by velumo-cli without --level.
inline constexpr const ShrinkLevel& DEFAULT_SHRINK_LEVEL = SHRINK_LEVELS[1];

}  // namespace velumo
