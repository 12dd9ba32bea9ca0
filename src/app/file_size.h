#pragma once

#include <QString>

#include <cstdint>

namespace velumo::app {

// "1000 KB" below a mebibyte, else "2,4 MB" with a decimal comma; halves round to even.
QString _file_size(std::uint64_t size);

}  // namespace velumo::app
