// signing_copy_job apart from the other save jobs: only it needs the signing code.

#include "engine/signing/certificate_signing.h"
#include "saving.h"

namespace velumo {

engine::SaveJob signing_copy_job(const Session& session) { return engine::signing_copy_job(save_job(session)); }

}  // namespace velumo
