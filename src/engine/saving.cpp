#include "saving.h"

#include "protection.h"

namespace velumo::engine {

SaveJob save_job(const Session& session) {
    return {session.snapshot(), with_prepared_passwords(session.save_options())};
}

mu::Bytes serialise(const SaveJob& job) { return mu::Document::open_bytes(job.document).write(job.options); }

mu::Bytes saved_bytes(const Session& session) { return serialise(save_job(session)); }

}  // namespace velumo::engine
