#pragma once
// Saving in two steps, so that the slow one can run on another thread: save_job() takes what a
// save needs from the session on the session's thread (cheap: an uncompressed copy of the document
// and the save options, which carry the encryption to write); serialise() turns it into the bytes
// of the saved file on any thread that has its own MuPDF context.

#include <vector>

#include "core/session.h"
#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

struct SaveJob {
    mu::Bytes document;  // the session's snapshot, never encrypted
    mu::WriteOptions options;
};

// Throws Failure when the session has no document, mu::Error when it cannot be serialised.
SaveJob save_job(const Session& session);
// The bytes of the saved file. Throws Failure for a document without pages, mu::Error.
mu::Bytes serialise(const SaveJob& job);
// Both steps on the calling thread: what saving writes.
mu::Bytes saved_bytes(const Session& session);
// Another document taken from the session's (pages extracted or split off) written as the
// session's own document is saved: with its save options, its protection included. `doc` is used
// up by the write. Throws mu::Error.
mu::Bytes saved_bytes(mu::Document doc, const Session& session);

// The job that saves some pages (from 0, in the order given) of `source` as a document of their
// own, with the options of `job` (so a protected document's pages stay protected). `source` is the
// job's document, opened on the calling thread (which needs its own MuPDF context); opening it
// once serves many parts. Throws Failure for a page outside the document, mu::Error.
SaveJob pages_job(const SaveJob& job, const mu::Document& source, const std::vector<int>& pages);

}  // namespace velumo::engine
