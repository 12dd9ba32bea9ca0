#pragma once
// The MuPDF context of a program that runs its operations on its main thread: made before the
// first operation, dropped after the last.

#include <memory>

namespace velumo::mu {
class Context;
}

namespace velumo::ops {

class MainContext {
public:
    // Throws std::runtime_error when MuPDF cannot make a context.
    MainContext();
    ~MainContext();
    MainContext(const MainContext&) = delete;
    MainContext& operator=(const MainContext&) = delete;

private:
    std::unique_ptr<mu::Context> context_;
};

}  // namespace velumo::ops
