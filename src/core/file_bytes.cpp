#include "file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "errors.h"

namespace velumo {

mu::Bytes read_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw Failure(path + ": " + std::generic_category().message(errno));
    mu::Bytes data;
    unsigned char chunk[64 * 1024];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        throw Failure(path + ": " + std::generic_category().message(error));
    return data;
}

}  // namespace velumo
