#pragma once
// C callbacks that MuPDF calls into our code (a signer, an output, a device). A C++ exception
// must not unwind through MuPDF's frames, and MuPDF's longjmp must not skip a C++ destructor, so
// a callback runs its C++ work inside run_callback(), which catches everything, and only then,
// with nothing but plain locals left in its frame, hands a failure to MuPDF with
// throw_into_mupdf():
//
//     extern "C" size_t size_cb(fz_context* ctx, thing* t) {
//         size_t size = 0;
//         const mu::CallbackFailure failure = mu::run_callback([&] { size = self(t).size(); });
//         if (failure.failed)
//             mu::throw_into_mupdf(ctx, failure);
//         return size;
//     }

#include <cstdio>
#include <exception>
#include <type_traits>

#include "error.h"

extern "C" {
typedef struct fz_context fz_context;
}

namespace velumo::mu {

// What a failed callback hands on: trivially destructible, so a longjmp may pass over it.
struct CallbackFailure {
    bool failed = false;
    int code = 0;  // FZ_ERROR_*; 0 stands for FZ_ERROR_GENERIC
    char message[256] = {};
};
static_assert(std::is_trivially_destructible_v<CallbackFailure>);

template <class F>
CallbackFailure run_callback(F&& body) noexcept {
    CallbackFailure failure;
    auto note = [&failure](const char* message, int code) {
        failure.failed = true;
        failure.code = code;
        std::snprintf(failure.message, sizeof failure.message, "%s", message);
    };
    try {
        body();
    } catch (const Error& e) {
        note(e.what(), e.code());
    } catch (const std::exception& e) {
        note(e.what(), 0);
    } catch (...) {
        note("unknown error in a callback", 0);
    }
    return failure;
}

// fz_throw with the failure's code and message. Call it only from a frame whose locals are all
// trivially destructible.
[[noreturn]] void throw_into_mupdf(fz_context* ctx, const CallbackFailure& failure);

}  // namespace velumo::mu
