#include "guard.h"

#include <mupdf/fitz.h>

#include <string>

#include "context.h"
#include "error.h"

namespace velumo::mu {

namespace {

// The outcome of one guarded run, read after fz_catch has finished the error.
struct Caught {
    bool failed;
    int code;
    char message[256];
};

// Only C calls happen between fz_try and the end of fz_catch; the C++ exception is thrown after.
void run(fz_context* ctx, GuardedBody body, void* data, Caught* caught) noexcept {
    caught->failed = false;
    fz_try(ctx) { body(ctx, data); }
    fz_catch(ctx) {
        int code = FZ_ERROR_GENERIC;
        const char* message = fz_convert_error(ctx, &code);
        caught->failed = true;
        caught->code = code;
        fz_strlcpy(caught->message, message ? message : "", sizeof caught->message);
    }
}

}  // namespace

void run_guarded(fz_context* ctx, GuardedBody body, void* data) {
    Caught caught;
    run(ctx, body, data, &caught);
    if (caught.failed)
        throw Error(caught.message, caught.code);
}

bool run_guarded_quietly(fz_context* ctx, GuardedBody body, void* data) noexcept {
    Caught caught;
    run(ctx, body, data, &caught);
    return !caught.failed;
}

fz_context* current_context() { return Context::current().raw(); }

}  // namespace velumo::mu
