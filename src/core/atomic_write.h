#pragma once
// Writes a file so that the target is either the old file or the complete new one. The bytes go
// to a temporary file of a unique name, created exclusively as a hidden file in the target's
// folder (".<name>.<random>.melvadoc.tmp") and locked while it is written, are flushed to disk
// and renamed over the target; the folder is then synced. An existing target keeps its permission
// bits, and its owner and group where the user may set them. A symbolic link of the user's own (or
// the system's) is followed: the file it points to is replaced and the link stays; another user's
// link is refused. On failure the temporary file is removed and the target is untouched. A write
// killed halfway leaves its temporary behind: the first write of a run into a folder removes the
// ones found there that are the user's own and that no write holds any more.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>

#include "mupdf/bytes.h"

namespace velumo {

// Who may read a file that a write creates: whoever the usual permissions of a new file allow, or
// the user alone (0600, whatever the file it replaces allowed), for a copy left in a shared place.
enum class NewFileAccess { usual, owner_only };

// Throws Failure with a Turkish message when `target` cannot be written as a file: an empty name, a
// name ending in a folder separator, or something that is not a regular file (a folder, a device, a
// pipe), links followed as writing follows them. A name that does not exist yet passes.
void check_write_target(const std::filesystem::path& target);

// When the written file is on disk: before the write returns, or once the caller has written a
// batch of files into one folder and synced it (sync_written_folder), as an export of many pages
// does instead of waiting for the disk twice a page.
enum class Durability { synced, batched };

// A file written in pieces: nothing changes at the target before commit(). Destroyed without a
// commit (a failure, a cancelled job), it leaves the target as it was and no temporary. Every call
// throws Failure with a Turkish message naming the target; the system's own words are its detail.
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path& target, NewFileAccess access = NewFileAccess::usual);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, std::size_t size);
    void commit(Durability durability = Durability::synced);

private:
    struct OldFile {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    void take_over_attributes();

    std::filesystem::path target_;  // as given, for messages
    std::filesystem::path path_;    // the file replaced, links followed
    std::filesystem::path temporary_;
    std::optional<OldFile> old_;
    NewFileAccess access_;
    int fd_ = -1;
    bool committed_ = false;
};

// One AtomicFile holding `data`.
void write_file_atomically(const std::filesystem::path& target, const mu::Bytes& data,
                           NewFileAccess access = NewFileAccess::usual, Durability durability = Durability::synced);

// Puts what was written into `folder` with Durability::batched on disk, files and names.
void sync_written_folder(const std::filesystem::path& folder);

}  // namespace velumo
