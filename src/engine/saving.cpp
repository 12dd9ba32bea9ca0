/*
 * Keeps a save as plain bytes plus write options, so a job can be narrowed to some pages before
 * serialise() reopens and writes it.
 */
#include "saving.h"

#include "new_documents.h"

namespace velumo::engine {

SaveJob save_job(const Session& session) { return {session.snapshot(), session.save_options()}; }

mu::Bytes serialise(const SaveJob& job) { return mu::Document::open_bytes(job.document).write(job.options); }

mu::Bytes saved_bytes(const Session& session) { return serialise(save_job(session)); }

SaveJob pages_job(const SaveJob& job, const mu::Document& source, const std::vector<int>& pages) {
    mu::WriteOptions plain;
    // These options shape just the intermediate copy; job.options apply later, in serialise().
    plain.keep_id = true;
    return {extract_pages(source, pages).write(plain), job.options};
}

}  // namespace velumo::engine
