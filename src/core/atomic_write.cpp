#include "atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "errors.h"

namespace velumo {

namespace {

[[noreturn]] void fail(const std::string& what, int error) {
    throw Failure(what + " (" + std::strerror(error) + ")");
}

// Removes the temporary file unless the rename took it.
struct TemporaryFile {
    std::filesystem::path path;
    bool keep = false;
    ~TemporaryFile() {
        if (!keep)
            ::unlink(path.c_str());
    }
};

}  // namespace

void write_file_atomically(const std::filesystem::path& target, const mu::Bytes& data) {
    TemporaryFile tmp{std::filesystem::path(target.string() + ".melvadoc.tmp")};
    int fd = ::open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        tmp.keep = true;  // nothing was created, and a same-named file of someone else stays
        fail("Geçici dosya oluşturulamadı: " + tmp.path.string(), errno);
    }
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int error = n < 0 ? errno : EIO;
            ::close(fd);
            fail("Dosyaya yazılamadı: " + tmp.path.string(), error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        fail("Dosya diske yazılamadı: " + tmp.path.string(), error);
    }
    if (::close(fd) != 0)
        fail("Dosya kapatılamadı: " + tmp.path.string(), errno);
    if (::rename(tmp.path.c_str(), target.c_str()) != 0)
        fail("Dosya yerine konamadı: " + target.string(), errno);
    tmp.keep = true;
}

}  // namespace velumo
