#pragma once
// A private folder for the files of one piece of work that runs helper programs (the text
// recognition engine's page pictures and outputs), gone however the work ends.

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace velumo {

// Made in the temporary folder, readable only by the user, named "{kind}-{process id}-XXXXXX".
// Removed with everything in it when the object goes. On Linux it goes too when SIGINT, SIGTERM
// or SIGHUP ends the process first (where the program has not set a handler of its own for the
// signal): the helper processes tracked for it are killed, the folder is removed, and the signal
// then ends the process as it would have. Folders of the same kind left by a process that no
// longer runs (killed outright, crashed) and owned by the user are removed when a new one is made.
class ScratchFolder {
public:
    // Throws Failure("Geçici klasör oluşturulamadı.") when the folder cannot be made.
    explicit ScratchFolder(const std::string& kind);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A helper process whose files live in the folder, to be killed before the folder is removed
    // on a signal; untracked once it has ended.
    void track(long long pid);
    void untrack(long long pid);

private:
    QTemporaryDir folder_;
    std::filesystem::path path_;
    int slot_ = -1;  // in the registry the signal handler reads; -1 when not registered
};

}  // namespace velumo
