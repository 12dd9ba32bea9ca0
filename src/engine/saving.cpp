#include "saving.h"

#include "core/errors.h"

namespace velumo::engine {

SaveJob save_job(const Session& session) { return {session.snapshot(), session.save_options()}; }

mu::Bytes serialise(const SaveJob& job) {
    const mu::Document doc = mu::Document::open_bytes(job.document);
    // A file without pages is no document a reader can show: nothing is written.
    if (doc.page_count() == 0)
        throw Failure("Belgede sayfa yok.");
    return doc.write(job.options);
}

mu::Bytes saved_bytes(const Session& session) { return serialise(save_job(session)); }

}  // namespace velumo::engine
