/*
 * Raises a caught failure as a MuPDF error, its message never parsed as a format.
 */
#include "callback.h"

#include <mupdf/fitz.h>

namespace velumo::mu {

void throw_into_mupdf(fz_context* ctx, const CallbackFailure& failure) {
    fz_throw(ctx, failure.code ? failure.code : FZ_ERROR_GENERIC, "%s", failure.message);
}

}  // namespace velumo::mu
