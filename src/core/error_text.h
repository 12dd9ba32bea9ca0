#pragma once
// The Turkish words for MuPDF's errors. MuPDF's own message stays the detail behind them.

#include <exception>
#include <string>

#include "errors.h"
#include "mupdf/error.h"

namespace velumo {

// What went wrong while reading or changing a document, by the kind of MuPDF error: a damaged
// part, a limit, missing memory, an unsupported feature.
std::string error_text(const mu::Error& error);

// The failure to report when MuPDF cannot open the file at `path`: the file is missing, is no
// regular file, cannot be read, or is no PDF MuPDF can repair. MuPDF's message is its detail.
Failure open_failure(const std::string& path, const mu::Error& error);

// The line a user reads for any failure: a Failure's own message, the words of error_text for
// MuPDF's errors, "Bellek yetmedi." when memory ran out, and what() of any other exception.
std::string user_message(const std::exception& error);
// The library's own words behind that line (a Failure's detail, MuPDF's message), or nothing.
std::string failure_detail(const std::exception& error);

// The Turkish words for a system error number (errno): "diskte yer kalmadı" for ENOSPC. The
// system's own English words (std::strerror) belong in a Failure's detail.
std::string system_reason(int error);

}  // namespace velumo
