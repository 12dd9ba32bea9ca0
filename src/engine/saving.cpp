#include "saving.h"

namespace velumo::engine {

namespace {

// Every saved file is written here, from a document that is dropped afterwards.
mu::Bytes write_saved(mu::Document doc, const mu::WriteOptions& options) { return doc.write(options); }

}  // namespace

SaveJob save_job(const Session& session) { return {session.snapshot(), session.save_options()}; }

mu::Bytes serialise(const SaveJob& job) { return write_saved(mu::Document::open_bytes(job.document), job.options); }

mu::Bytes saved_bytes(const Session& session) { return serialise(save_job(session)); }

mu::Bytes saved_bytes(mu::Document doc, const Session& session) {
    return write_saved(std::move(doc), session.save_options());
}

}  // namespace velumo::engine
