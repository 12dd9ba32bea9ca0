#pragma once
// Saving in two steps, so that the slow one can run on another thread: a save job holds what a
// save needs (cheap to take: an uncompressed copy of the document and the save options, which
// carry the encryption to write); serialise() turns it into the bytes of the saved file on any
// thread that has its own MuPDF context. A signed document's job also holds the file as opened:
// the changes are then appended to it, so its signatures stay valid.

#include <memory>
#include <vector>

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

struct SaveJob {
    mu::Bytes document;  // the session's snapshot, never encrypted
    mu::WriteOptions options;
    // The signed file the changes are appended to (incremental_update.h), its objects numbered as
    // the snapshot's; nothing for a full rewrite. Encrypted as options.kept says.
    std::shared_ptr<const mu::Bytes> signed_file;
};

// The job of saving a document snapshot with a session's save options (their passwords prepared
// as the encryption hashes them).
SaveJob save_job(mu::Bytes snapshot, const mu::WriteOptions& options);
// The bytes of the saved file: a full rewrite, or the signed file with the changes appended.
// Throws Failure for a document without pages, mu::Error.
mu::Bytes serialise(const SaveJob& job);
// An open document written as saving writes it, with these save options. `doc` is used up by the
// write. Throws mu::Error.
mu::Bytes saved_bytes(mu::Document doc, const mu::WriteOptions& options);

// The job that saves some pages (from 0, in the order given) of `source` as a document of their
// own, with the options of `job` (so a protected document's pages stay protected). `source` is the
// job's document, opened on the calling thread (which needs its own MuPDF context); opening it
// once serves many parts. Throws Failure for a page outside the document, mu::Error.
SaveJob pages_job(const SaveJob& job, const mu::Document& source, const std::vector<int>& pages);

}  // namespace velumo::engine
