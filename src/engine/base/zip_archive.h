#pragma once
// A ZIP archive built in memory (libzip), for file formats that are zipped parts.

#include <string>
#include <string_view>
#include <vector>

#include "mupdf/bytes.h"

namespace velumo::engine {

struct ZipEntry {
    std::string name;       // path inside the archive, UTF-8, "/" between folders
    std::string_view data;  // must stay alive until zip_archive returns
    bool deflate = true;    // false: stored as is (data that is compressed already)
};

// The archive's bytes, entries in the order given. Throws Failure with libzip's message.
mu::Bytes zip_archive(const std::vector<ZipEntry>& entries);

}  // namespace velumo::engine
