#pragma once
// GET over HTTP and HTTPS with libcurl, safe to call on any thread (each call has its own handle).
// Redirects are followed, to http and https only; nothing but http and https is ever fetched.

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/errors.h"

namespace velumo::services {

struct HttpLimits {
    // For connecting, and the longest wait for more of the answer once connected.
    std::chrono::milliseconds timeout{60'000};
    std::int64_t max_bytes = 512LL * 1024 * 1024;
};

struct HttpGet {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    HttpLimits limits;
    std::stop_token stop;  // a stop request ends the transfer within about a second
    std::function<void(std::int64_t received, std::int64_t total)> progress;  // total 0 when unknown
};

// A transfer that failed: a refused or lost connection, a time-out, an HTTP error status, an
// answer over the size limit. The message is Turkish, with the technical cause in parentheses.
class TransferError : public Failure {
public:
    using Failure::Failure;
};

// Hands the body to `sink` piece by piece. Throws TransferError, or Cancelled after a stop request;
// an exception thrown by the sink ends the transfer and comes out unchanged.
void http_get(const HttpGet& request, const std::function<void(const char* data, std::size_t size)>& sink);

}  // namespace velumo::services
