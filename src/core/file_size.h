#pragma once
// Sizes as the window and velumo-cli show them.

#include <QString>

#include <cstdint>

namespace velumo {

// "1000 KB" below a mebibyte, else "2,4 MB" with a decimal comma; halves round to even.
QString _file_size(std::uint64_t size);

}  // namespace velumo
