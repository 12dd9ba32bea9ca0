#pragma once
// A PDF file or other binary content held in memory.

#include <cstdint>
#include <vector>

namespace velumo::mu {
using Bytes = std::vector<std::uint8_t>;
}
