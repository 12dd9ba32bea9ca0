#pragma once
// Writes a file so that the target is either the old file or the complete new one: the bytes go
// to "<target>.melvadoc.tmp" in the same folder, are flushed to disk, and the temporary file is
// renamed over the target. On failure the temporary file is removed and the target is untouched.

#include <filesystem>

#include "mupdf/bytes.h"

namespace velumo {

// Throws Failure with a Turkish message naming the cause.
void write_file_atomically(const std::filesystem::path& target, const mu::Bytes& data);

}  // namespace velumo
