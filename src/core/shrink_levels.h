#pragma once
// The levels of "PDF küçült", in the order the dialog lists them: the resolution images keep where
// the pages show them, the longest edge they are scaled down to whatever their resolution, and
// the JPEG quality they are encoded at.

#include <array>
#include <string_view>

namespace velumo {

struct ShrinkLevel {
    std::string_view name;   // velumo-cli's --level
    std::string_view label;  // the dialog's entry
    int max_edge;
    int quality;
    int ppi;  // pixels per inch at the largest size any page shows the image at
};

inline constexpr std::array<ShrinkLevel, 3> SHRINK_LEVELS = {{
    {"hafif", "Hafif — kalite yüksek", 2200, 82, 300},
    {"orta", "Orta — dengeli", 1600, 65, 150},
    {"guclu", "Güçlü — dosya daha küçük", 1100, 45, 96},
}};

// The level preselected in the dialog and taken by velumo-cli without --level.
inline constexpr const ShrinkLevel& DEFAULT_SHRINK_LEVEL = SHRINK_LEVELS[1];

}  // namespace velumo
