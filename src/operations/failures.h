#pragma once
// Failures reported one way: MuPDF's errors become Turkish failures where an operation knows
// what it was doing, and every failure that reaches the top becomes the line a user reads.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/error_text.h"
#include "core/errors.h"
#include "mupdf/error.h"

namespace velumo::ops {

// Runs open(), which opens the file at `path` and reads what opening it needs; MuPDF's errors
// become the failure of a file that cannot be opened (open_failure).
template <class F>
decltype(auto) opening(const std::string& path, F&& open) {
    try {
        return std::forward<F>(open)();
    } catch (const mu::Error& e) {
        throw open_failure(path, e);
    }
}

// Runs work(); MuPDF's errors become Failure("{lead} {error_text}") with MuPDF's message as detail.
template <class F>
decltype(auto) failing_as(std::string_view lead, F&& work) {
    try {
        return std::forward<F>(work)();
    } catch (const mu::Error& e) {
        throw Failure(std::string(lead) + " " + error_text(e), e.what());
    }
}

// What a command line reports for a failure: the line a user reads ("İşlem tamamlanamadı. ..."
// unless the failure says itself what went wrong) and the library's own words behind it.
struct FailureReport {
    std::string message;
    std::string detail;
};
FailureReport report_of(const std::exception& error);

}  // namespace velumo::ops
