#pragma once
// What the engine needs for the life of the program, made once at start-up before any window:
// the main MuPDF context (with the locks that let workers clone it) and the image library.

#include <memory>

namespace velumo::app {

class EngineRuntime {
public:
    // Throws std::runtime_error when MuPDF or the image library cannot start.
    EngineRuntime();
    ~EngineRuntime();
    EngineRuntime(const EngineRuntime&) = delete;
    EngineRuntime& operator=(const EngineRuntime&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace velumo::app
