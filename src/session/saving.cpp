#include "saving.h"

#include <utility>

namespace velumo {

engine::SaveJob save_job(const Session& session) { return engine::save_job(session.snapshot(), session.save_options()); }

mu::Bytes saved_bytes(const Session& session) { return engine::serialise(save_job(session)); }

mu::Bytes saved_bytes(mu::Document doc, const Session& session) {
    return engine::saved_bytes(std::move(doc), session.save_options());
}

}  // namespace velumo
