/*
 * Loads a file in 64 KiB pieces into one growing buffer, after a type check that has to precede
 * fopen(), since opening a pipe for reading can block.
 */
#include "file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "error_text.h"
#include "errors.h"

namespace velumo {

namespace {

[[noreturn]] void unreadable(const std::string& path, int error) {
    if (error == ENOENT)
        throw Failure("Dosya bulunamadı: " + path);
    throw Failure("Dosya okunamadı: " + path + " (" + system_reason(error) + ")", std::strerror(error));
}

}  // namespace

void require_regular_file(const std::string& path) {
    struct stat st;
    // A failed stat() passes silently here; in read_file the fopen() that follows reports the
    // reason.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Failure("Bu bir dosya değil: " + path);
}

mu::Bytes read_file(const std::string& path) {
    require_regular_file(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        unreadable(path, errno);
    mu::Bytes data;
    unsigned char chunk[64 * 1024];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose(), which may overwrite errno. After a read error the partial data is
    // dropped.
    const int error = errno;
    std::fclose(file);
    if (failed)
        unreadable(path, error);
    return data;
}

}  // namespace velumo
