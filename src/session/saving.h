#pragma once
// What saving takes from a session: its document as a snapshot, with its save options. The
// snapshot is taken on the session's thread; the job can then be serialised on any thread.

#include "engine/saving/saving.h"
#include "mupdf/bytes.h"
#include "mupdf/document.h"
#include "session.h"

namespace velumo {

// Throws Failure when the session has no document, mu::Error when it cannot be serialised.
engine::SaveJob save_job(const Session& session);
// Both steps on the calling thread: what saving writes.
mu::Bytes saved_bytes(const Session& session);
// Another document taken from the session's (pages extracted or split off) written as the
// session's own document is saved: with its save options, its protection included. `doc` is used
// up by the write. Throws mu::Error.
mu::Bytes saved_bytes(mu::Document doc, const Session& session);
// The session's save job with the document's protection left out, to be signed.
engine::SaveJob signing_copy_job(const Session& session);

}  // namespace velumo
