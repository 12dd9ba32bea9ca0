#pragma once
// Reading a whole file into memory, and the check every input goes through first.

#include <string>

#include "mupdf/bytes.h"

namespace velumo {

// Throws Failure("Bu bir dosya değil: <path>") when `path` names something that is not a regular
// file (a folder, a pipe, a device): reading it would fail, or wait for a writer for ever. A path
// that does not exist passes; opening it says so.
void require_regular_file(const std::string& path);

// Throws Failure with a Turkish message ("Dosya bulunamadı: <path>", "Bu bir dosya değil: <path>",
// "Dosya okunamadı: <path> (<reason>)"; the system's own words as its detail) when the file
// cannot be read.
mu::Bytes read_file(const std::string& path);

}  // namespace velumo
