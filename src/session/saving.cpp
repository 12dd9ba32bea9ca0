/*
 * Gathers a session's snapshot, save options and signed file into one job for the engine to
 * serialise.
 */
#include "saving.h"

#include <utility>

namespace velumo {

engine::SaveJob save_job(const Session& session) {
    engine::SaveJob job = engine::save_job(session.snapshot(), session.save_options());
    job.signed_file = session.signed_file();
    return job;
}

mu::Bytes saved_bytes(const Session& session) { return engine::serialise(save_job(session)); }

// The session's signed file plays no part here.
mu::Bytes saved_bytes(mu::Document doc, const Session& session) {
    return engine::saved_bytes(std::move(doc), session.save_options());
}

}  // namespace velumo
