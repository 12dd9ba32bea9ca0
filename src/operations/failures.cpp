/*
 * Turns a caught exception into a user message and a technical detail by testing its dynamic type.
 * The first matching type decides, and unrecognised exceptions get the general message with their
 * what() text.
 */
#include "failures.h"

#include <new>

namespace velumo::ops {

FailureReport report_of(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return {failure->what(), failure->detail()};
    if (const auto* mu_error = dynamic_cast<const mu::Error*>(&error))
        return {"İşlem tamamlanamadı. " + error_text(*mu_error), mu_error->what()};
    if (dynamic_cast<const Cancelled*>(&error))
        return {"İşlem iptal edildi.", {}};
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return {"Bellek yetmedi.", {}};
    return {"İşlem tamamlanamadı.", error.what()};
}

}  // namespace velumo::ops
