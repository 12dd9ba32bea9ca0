#include "engine_runtime.h"

#include "engine/images/images.h"
#include "mupdf/context.h"

namespace velumo::app {

struct EngineRuntime::Parts {
    mu::Context mupdf;
    engine::images::ImageLibrary images;
    explicit Parts(const char* argv0) : images(argv0) {}
};

EngineRuntime::EngineRuntime(const char* argv0) : parts_(std::make_unique<Parts>(argv0)) {}
EngineRuntime::~EngineRuntime() = default;

}  // namespace velumo::app
