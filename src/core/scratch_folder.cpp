#include "scratch_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cstring>

#include "errors.h"

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif
#if defined(Q_OS_LINUX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <mutex>
#endif

namespace velumo {

namespace {

// The folders a signal handler removes: fixed storage of lock-free atomics and characters, which
// is all a handler may read.
constexpr int kSlots = 8;
constexpr int kProcesses = 64;
constexpr std::size_t kPathMax = 4096;
enum SlotState : int { kFree, kTaken, kReady };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathMax] = {};
    std::atomic<long long> processes[kProcesses] = {};
};

Slot g_slots[kSlots];

#if defined(Q_OS_LINUX)

// Empties the folder (only files are made in it) and removes it, with calls a signal handler may
// make. Entries are unlinked while they are listed, so the listing is read again until it is empty.
void remove_folder_now(const char* path) noexcept {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(dirent64) char entries[4096];
    for (int pass = 0; pass < 8; ++pass) {
        int removed = 0;
        lseek(fd, 0, SEEK_SET);
        for (ssize_t length; (length = getdents64(fd, entries, sizeof entries)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && unlinkat(fd, name, 0) == 0)
                    ++removed;
            }
        }
        if (removed == 0)
            break;
    }
    close(fd);
    rmdir(path);
}

void on_signal(int signal_number) {
    const int saved_errno = errno;
    for (Slot& slot : g_slots) {
        if (slot.state.load() != kReady)
            continue;
        for (std::atomic<long long>& process : slot.processes) {
            const long long pid = process.load();
            if (pid > 0) {
                kill(pid_t(pid), SIGKILL);
                waitpid(pid_t(pid), nullptr, __WALL);  // so it cannot write into the folder again
            }
        }
        remove_folder_now(slot.path);
    }
    std::signal(signal_number, SIG_DFL);
    errno = saved_errno;
    raise(signal_number);  // delivered when the handler returns: the process ends as it would have
}

void install_signal_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current {};
            // A handler of the program's own, or a signal it ignores, is left as it is.
            if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction ours {};
            ours.sa_handler = on_signal;
            sigemptyset(&ours.sa_mask);
            sigaction(signal_number, &ours, nullptr);
        }
    });
}

#endif

int register_folder(const std::string& path) {
    if (path.size() >= kPathMax)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kTaken))
            continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        for (std::atomic<long long>& process : g_slots[i].processes)
            process.store(0);
        g_slots[i].state.store(kReady);
#if defined(Q_OS_LINUX)
        install_signal_handlers();
#endif
        return i;
    }
    return -1;  // more folders at once than the registry holds: this one goes at the end, or after
}

// Folders of this kind whose process no longer runs, owned by the user.
void remove_abandoned(const QString& kind) {
#if defined(Q_OS_UNIX)
    const QString prefix = kind + "-";
    const QDir temp(QDir::tempPath());
    const QFileInfoList entries = temp.entryInfoList({prefix + "*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QStringList parts = entry.fileName().mid(prefix.size()).split('-');
        bool number = false;
        const long long pid = parts.size() == 2 ? parts[0].toLongLong(&number) : 0;
        if (!number || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        struct stat facts {};
        if (lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &facts) != 0 || !S_ISDIR(facts.st_mode) ||
            facts.st_uid != getuid())
            continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;  // still running (or not ours to ask)
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
#else
    Q_UNUSED(kind);
#endif
}

// The template of a new folder, once those its kind left behind are gone.
QString fresh_template(const std::string& kind) {
    const QString name = QString::fromStdString(kind);
    remove_abandoned(name);
    return QDir::tempPath() + "/" + name + "-" + QString::number(QCoreApplication::applicationPid()) + "-XXXXXX";
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& kind) : folder_(fresh_template(kind)) {
    if (!folder_.isValid())
        throw Failure("Geçici klasör oluşturulamadı.", folder_.errorString().toStdString());
    path_ = std::filesystem::path(folder_.path().toStdU16String());
    slot_ = register_folder(QFile::encodeName(folder_.path()).toStdString());
}

ScratchFolder::~ScratchFolder() {
    folder_.remove();
    if (slot_ >= 0)
        g_slots[slot_].state.store(kFree);
}

void ScratchFolder::track(long long pid) {
    if (slot_ < 0 || pid <= 0)
        return;
    for (std::atomic<long long>& process : g_slots[slot_].processes) {
        long long expected = 0;
        if (process.compare_exchange_strong(expected, pid))
            return;
    }
}

void ScratchFolder::untrack(long long pid) {
    if (slot_ < 0 || pid <= 0)
        return;
    for (std::atomic<long long>& process : g_slots[slot_].processes) {
        long long expected = pid;
        if (process.compare_exchange_strong(expected, 0))
            return;
    }
}

}  // namespace velumo
