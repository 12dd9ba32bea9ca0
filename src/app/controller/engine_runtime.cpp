#include "engine_runtime.h"

#include "engine/images/images.h"
#include "mupdf/context.h"

namespace velumo::app {

struct EngineRuntime::Parts {
    mu::Context mupdf;
};

// The image library starts now, before the window has threads (images.h).
EngineRuntime::EngineRuntime() : parts_(std::make_unique<Parts>()) { engine::images::start_library(); }
EngineRuntime::~EngineRuntime() = default;

}  // namespace velumo::app
