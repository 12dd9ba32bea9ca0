#pragma once
// Reading a whole file into memory.

#include <string>

#include "mupdf/bytes.h"

namespace velumo {

// Throws Failure("<path>: <the system's reason>") when the file cannot be read.
mu::Bytes read_file(const std::string& path);

}  // namespace velumo
