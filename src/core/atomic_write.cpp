#include "atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "errors.h"

namespace velumo {

namespace {

namespace fs = std::filesystem;

// The system's reason in the user's words, for the errors a user can do something about; the
// system's own words (in English) go into the failure's detail, for the standard error stream.
std::string reason_of(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "izin yok";
    case EROFS:
        return "disk salt okunur";
    case ENOSPC:
    case EDQUOT:
        return "diskte yer kalmadı";
    case ENOENT:
    case ENOTDIR:
        return "klasör yok";
    case ENAMETOOLONG:
        return "ad çok uzun";
    default:
        return {};
    }
}

[[noreturn]] void fail(const std::string& what, int error, const std::string& detail_of = {}) {
    const std::string reason = reason_of(error);
    throw Failure(reason.empty() ? what : what + " (" + reason + ")",
                  (detail_of.empty() ? what : detail_of) + " (" + std::strerror(error) + ")");
}

// The file a save replaces: the target itself or, for a symbolic link, the file the chain of
// links ends at (which need not exist yet). Only the user's own links and the system's are
// followed: a link someone else planted (in a shared folder such as /tmp) could point anywhere.
fs::path final_target(const fs::path& target) {
    fs::path path = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            fail("Dosyaya ulaşılamadı: " + path.string(), errno);
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            throw Failure("Başka bir kullanıcının bağlantısı izlenmez: " + path.string());
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0 || n == static_cast<ssize_t>(sizeof buffer))
            fail("Bağlantı okunamadı: " + path.string(), n < 0 ? errno : ENAMETOOLONG);
        const fs::path link(std::string(buffer, static_cast<std::size_t>(n)));
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    fail("Bağlantı zinciri çözülemedi: " + target.string(), ELOOP);
}

// The hidden temporary's name keeps enough of the document's name to be recognised, cut at a
// character boundary so that the whole name stays within the file system's limit.
std::string temporary_stem(const std::string& name) {
    constexpr std::size_t kKept = 180;
    if (name.size() <= kKept)
        return name;
    std::size_t cut = kKept;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

std::string random_part() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string part(10, ' ');
    for (char& c : part)
        c = kLetters[pick(device)];
    return part;
}

// The temporary file: created exclusively (never through a link), closed and removed unless the
// rename took it.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, mode_t mode) : target_(target) {
        std::string stem = ".";
        stem += temporary_stem(target.filename().string());
        stem += '.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = target.parent_path() / (stem + random_part() + ".melvadoc.tmp");
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        // The temporary is ours, not the user's: the message names the folder.
        if (fd_ < 0)
            fail("Klasöre yazılamıyor: " + target.parent_path().string(), errno,
                 "Geçici dosya oluşturulamadı: " + path_.string());
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    // A failure with the temporary is the target's to the user; its own name is in the detail.
    [[noreturn]] void fail_writing(const std::string& what, int error) const {
        fail(what + target_.string(), error, what + path_.string());
    }
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail_writing("Dosya kapatılamadı: ", errno);
    }
    void rename_to(const fs::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            fail("Dosya yerine konamadı: " + target.string(), errno);
        renamed_ = true;
    }

private:
    fs::path target_;
    fs::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

void write_all(const TemporaryFile& file, const mu::Bytes& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(file.fd(), data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            file.fail_writing("Dosyaya yazılamadı: ", n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
}

// The replaced file's owner, group and permission bits. Owner and group are set where the user
// may (the group alone when only that is allowed); chown comes first, as it clears set-id bits.
void take_over_attributes(const TemporaryFile& file, const struct stat& old) {
    if (::fchown(file.fd(), old.st_uid, old.st_gid) != 0)
        (void)::fchown(file.fd(), static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(file.fd(), old.st_mode & 07777) != 0)
        file.fail_writing("Dosya izinleri korunamadı: ", errno);
}

// The rename is made durable by syncing the folder. The document's bytes are already on disk by
// then and the target holds them, so a folder that cannot be synced does not fail the save.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void write_file_atomically(const std::filesystem::path& target, const mu::Bytes& data) {
    const fs::path path = final_target(target);
    std::optional<struct stat> existing;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw Failure("Hedef bir klasör, dosya olarak kaydedilemez: " + target.string());
        if (!S_ISREG(st.st_mode))
            throw Failure("Hedef normal bir dosya değil (aygıt ya da kanal): " + target.string());
        existing = st;
    }

    // A document replacing another is private until it has the old one's permissions; a new one
    // gets the usual permissions of a new file.
    TemporaryFile file(path, existing ? 0600 : 0666);
    write_all(file, data);
    if (existing)
        take_over_attributes(file, *existing);
    if (::fsync(file.fd()) != 0)
        file.fail_writing("Dosya diske yazılamadı: ", errno);
    file.close();
    file.rename_to(path);
    sync_folder(path.parent_path());
}

}  // namespace velumo
