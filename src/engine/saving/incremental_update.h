#pragma once
// Saving a signed document without breaking its signatures: what changed is appended to the file
// as it was opened, as an incremental update, so the bytes its signatures cover stay as they were.

#include <string>

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

// The file a document was opened from, byte for byte.
mu::Bytes file_bytes(const mu::Document& doc);
// True when an update can be appended to that file: MuPDF did not have to repair it, so its
// cross-reference table is the one an update follows.
bool takes_updates(const mu::Document& doc);

// The bytes of `original` followed by an incremental update (a revision with a cross-reference
// section of its own) that makes the file read as `changed`: every object of `changed` that reads
// differently from the object of that number in `original`, or that `original` lacks, is written
// with its number; objects that compare equal are not written again, and removed ones are left in
// place. `changed` must number its objects as `original` does (a copy written without
// renumbering). `password` opens an encrypted original; the update is encrypted as the original
// is. `compress` deflates the new streams. Throws mu::Error.
mu::Bytes append_changes(const mu::Bytes& original, const std::string& password, const mu::Document& changed,
                         bool compress);

}  // namespace velumo::engine
