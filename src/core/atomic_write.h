#pragma once
// Writes a file so that the target is either the old file or the complete new one. The bytes go
// to a temporary file of a unique name, created exclusively as a hidden file in the target's
// folder (".<name>.<random>.melvadoc.tmp"), are flushed to disk and renamed over the target; the
// folder is then synced. An existing target keeps its permission bits, and its owner and group
// where the user may set them. A symbolic link of the user's own (or the system's) is followed:
// the file it points to is replaced and the link stays; another user's link is refused. On failure
// the temporary file is removed and the target is untouched.

#include <filesystem>

#include "mupdf/bytes.h"

namespace velumo {

// When the written file is on disk: before write_file_atomically returns, or once the caller has
// written a batch of files into one folder and synced it (sync_written_folder), as an export of
// many pages does instead of waiting for the disk twice a page.
enum class Durability { synced, batched };

// Throws Failure with a Turkish message naming the cause; a target that exists and is not a
// regular file (a folder, a device, a pipe) is refused before anything is written.
void write_file_atomically(const std::filesystem::path& target, const mu::Bytes& data,
                           Durability durability = Durability::synced);

// Puts what was written into `folder` with Durability::batched on disk, files and names.
void sync_written_folder(const std::filesystem::path& folder);

}  // namespace velumo
