#pragma once
// The user's message of the Failure an operation throws, or "(no failure)".

#include <functional>
#include <string>

#include "core/errors.h"

namespace velumo::test {

inline std::string failure_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Failure& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace velumo::test
