#include "atomic_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "error_text.h"
#include "errors.h"

namespace velumo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporarySuffix = ".melvadoc.tmp";
constexpr std::size_t kRandomLength = 10;

// The user reads of `target` with the system's reason in Turkish; the detail, for the standard
// error stream, names `file` (the temporary, when it was that which failed) with the system's words.
[[noreturn]] void fail(const std::string& what, const fs::path& target, int error, const fs::path& file = {}) {
    throw Failure(what + ": " + target.string() + " (" + system_reason(error) + ")",
                  what + ": " + (file.empty() ? target : file).string() + " (" + std::strerror(error) + ")");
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
            fail("Dosyaya ulaşılamadı", path, errno);
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            throw Failure("Başka bir kullanıcının bağlantısı izlenmez: " + path.string());
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0 || n == static_cast<ssize_t>(sizeof buffer))
            fail("Bağlantı okunamadı", path, n < 0 ? errno : ENAMETOOLONG);
        const fs::path link(std::string(buffer, static_cast<std::size_t>(n)));
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    fail("Bağlantı zinciri çözülemedi", target, ELOOP);
}

struct Target {
    fs::path path;  // links followed
    std::optional<struct stat> existing;
};

Target resolve(const fs::path& target) {
    if (target.empty())
        throw Failure("Kaydedilecek dosyanın adı boş.");
    Target resolved{final_target(target), std::nullopt};
    struct stat st;
    if (::stat(resolved.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw Failure("Hedef bir klasör, dosya olarak kaydedilemez: " + target.string());
        if (!S_ISREG(st.st_mode))
            throw Failure("Hedef normal bir dosya değil (aygıt ya da kanal): " + target.string());
        resolved.existing = st;
    } else if (!resolved.path.has_filename()) {
        throw Failure("Hedef bir dosya adı değil: " + target.string());
    }
    return resolved;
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

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string random_part() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string part(kRandomLength, ' ');
    for (char& c : part)
        c = kLetters[pick(device)];
    return part;
}

// ".<name>.<10 letters or digits>.melvadoc.tmp", as a TemporaryFile names itself.
bool is_temporary_name(std::string_view name) {
    const std::size_t minimum = 2 + kRandomLength + kTemporarySuffix.size();
    if (name.size() < minimum || name.front() != '.' || !name.ends_with(kTemporarySuffix))
        return false;
    const std::size_t random_at = name.size() - kTemporarySuffix.size() - kRandomLength;
    return name[random_at - 1] == '.' &&
           std::all_of(name.begin() + random_at, name.begin() + random_at + kRandomLength, is_letter_or_digit);
}

// A temporary is removed only when its lock can be taken: the write that made it has ended, for
// locks go with the process. Its writer, finding its file unlinked once it holds the lock, makes
// another, so a write that has only just made its temporary loses nothing.
void remove_if_left(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held;
    struct stat named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
        ::unlink(path.c_str());
    ::close(fd);
}

// Once per run and folder: a folder written into again and again (every page as a file) is
// looked through once.
void remove_left_temporaries(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    std::error_code error;
    const fs::path where = fs::absolute(folder.empty() ? fs::path(".") : folder, error).lexically_normal();
    {
        std::lock_guard lock(mutex);
        if (!done.insert(where.string()).second)
            return;
    }
    for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error))
        if (is_temporary_name(it->path().filename().string()))
            remove_if_left(it->path());
}

// The temporary file beside the target, created exclusively (never through a link) and locked.
int create_temporary(const fs::path& path, mode_t mode, fs::path& temporary) {
    std::string stem = ".";
    stem += temporary_stem(path.filename().string());
    stem += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path.parent_path() / (stem + random_part() + std::string(kTemporarySuffix));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            // The temporary is ours, not the user's: the message names the folder.
            const fs::path folder = path.parent_path();
            fail("Klasöre yazılamıyor", folder.empty() ? fs::path(".") : folder, errno, temporary);
        }
        // A file system without locks has no cleaning either.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat st;
        if (locked && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);  // another write took it for a left one and removes it
    }
    fail("Klasöre yazılamıyor", path.parent_path(), EEXIST, temporary);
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

void sync_written_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // One pass over the file system instead of one for every file written.
    if (::syncfs(fd) != 0)
        (void)::fsync(fd);
    ::close(fd);
}

void check_write_target(const std::filesystem::path& target) { resolve(target); }

AtomicFile::AtomicFile(const std::filesystem::path& target, NewFileAccess access) : target_(target), access_(access) {
    Target resolved = resolve(target);
    path_ = std::move(resolved.path);
    if (resolved.existing)
        old_ = OldFile{resolved.existing->st_mode, resolved.existing->st_uid, resolved.existing->st_gid};
    remove_left_temporaries(path_.parent_path());
    // A document replacing another is private until it has the old one's permissions; a new one
    // gets the usual permissions of a new file.
    const mode_t mode = old_ || access == NewFileAccess::owner_only ? 0600 : 0666;
    fd_ = create_temporary(path_, mode, temporary_);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void AtomicFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd_, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("Dosyaya yazılamadı", target_, n < 0 ? errno : EIO, temporary_);
        written += static_cast<std::size_t>(n);
    }
}

// The replaced file's owner, group and permission bits. Owner and group are set where the user
// may (the group alone when only that is allowed); chown comes first, as it clears set-id bits.
void AtomicFile::take_over_attributes() {
    if (::fchown(fd_, old_->owner, old_->group) != 0)
        (void)::fchown(fd_, static_cast<uid_t>(-1), old_->group);
    if (::fchmod(fd_, old_->mode & 07777) != 0)
        fail("Dosya izinleri korunamadı", target_, errno, temporary_);
}

void AtomicFile::commit(Durability durability) {
    if (old_ && access_ == NewFileAccess::usual)
        take_over_attributes();
    if (durability == Durability::synced && ::fsync(fd_) != 0)
        fail("Dosya diske yazılamadı", target_, errno, temporary_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        fail("Dosyaya yazılamadı", target_, errno, temporary_);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        fail("Dosya yerine konamadı", target_, errno, temporary_);
    committed_ = true;
    if (durability == Durability::synced)
        sync_folder(path_.parent_path());
}

void write_file_atomically(const std::filesystem::path& target, const mu::Bytes& data, NewFileAccess access,
                           Durability durability) {
    AtomicFile file(target, access);
    file.write(data.data(), data.size());
    file.commit(durability);
}

}  // namespace velumo
