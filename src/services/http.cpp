/*
 * Performs one blocking GET on a curl handle of its own and passes the body on as it arrives. The
 * state of the call sits in a Transfer on the stack, shared with two callbacks that curl runs
 * inside curl_easy_perform. A callback cannot throw through curl's C code, so it records the
 * reason in the Transfer and aborts by its return value. http_get then turns that record, or else
 * curl's result code, into an exception.
 */
#include "http.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

namespace velumo::services {

namespace {

using Clock = std::chrono::steady_clock;

// curl's global set-up must not run twice at once, and transfers may begin on several threads;
// call_once makes later callers wait for the first.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "512 MB" or "64 KB": limits are round numbers.
std::string limit_text(std::int64_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MB";
    // Other sizes round up to whole kilobytes: 1536 bytes gives (1536 + 1023) / 1024 = 2, so "2
    // KB".
    return std::to_string((bytes + 1023) / 1024) + " KB";
}

// Holds references, so the request and the sink must outlive the transfer.
struct Transfer {
    Transfer(const HttpGet& r, const std::function<void(const char*, std::size_t)>& s) : request(r), sink(s) {}

    const HttpGet& request;
    const std::function<void(const char*, std::size_t)>& sink;
    std::int64_t received = 0;
    bool too_large = false;
    bool stalled = false;
    bool stopped = false;
    std::exception_ptr sink_error;
    // No real count is -1, so the first callback registers as a change even at 0 bytes and starts
    // the waiting time there.
    curl_off_t last_now = -1;
    Clock::time_point last_progress = Clock::now();
};

std::size_t write_body(char* data, std::size_t, std::size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Checked before the sink is called, so the sink gets at most max_bytes in total. With a limit
    // of 100 and 90 received, a piece of 10 passes and one of 11 ends the transfer. Returning a
    // count other than `size` is how curl is told to stop.
    if (t->received + static_cast<std::int64_t>(size) > t->request.limits.max_bytes) {
        t->too_large = true;
        return 0;
    }
    try {
        t->sink(data, size);
    } catch (...) {
        t->sink_error = std::current_exception();
        return 0;
    }
    t->received += static_cast<std::int64_t>(size);
    return size;
}

// Called at least about once a second, data or not: stop requests, the wait for more data, progress.
int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request.stop.stop_requested()) {
        t->stopped = true;
        return 1;
    }
    const auto moment = Clock::now();
    // Tests for a change, not growth. Each change restarts the wait, so a slow but steady transfer
    // may last far longer than `timeout`; only silence for longer than that ends it.
    if (now != t->last_now) {
        t->last_now = now;
        t->last_progress = moment;
        if (t->request.progress && now > 0) {
            try {
                t->request.progress(now, total);
            } catch (...) {
                t->sink_error = std::current_exception();
                return 1;
            }
        }
    } else if (moment - t->last_progress > t->request.limits.timeout) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string detail(CURLcode code, const char* error_buffer) {
    // The buffer starts zeroed, and curl's specific text is preferred; when it is empty the
    // general text for the code is used.
    return *error_buffer ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

void http_get(const HttpGet& request, const std::function<void(const char*, std::size_t)>& sink) {
    init_curl_once();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw TransferError("İndirme başlatılamadı.");
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    for (const std::string& header : request.headers) {
        // On failure the old list is still whole and `headers` frees it. On success the result
        // usually is the same head pointer, so it must be released before reset, which would
        // otherwise free the list just grown.
        curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
        if (!grown)
            throw TransferError("İndirme başlatılamadı.");
        headers.release();
        headers.reset(grown);
    }
    Transfer transfer(request, sink);
    char error_buffer[CURL_ERROR_SIZE] = {};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, for worker threads
#if LIBCURL_VERSION_NUM >= 0x075500
    // Redirects have their own protocol list, so an answer cannot lead to a file: address. These
    // string options exist from libcurl 7.85.0, which is 0x075500.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
    // A status of 400 or above becomes an error, so the server's error page does not reach the
    // sink as if it were the document.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.timeout.count()));
    // Refuses a body early when the server declares its length; write_body counts what really
    // arrives.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.max_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // curl leaves progress calls off by default. Without this line on_progress would not run, and
    // neither stop requests nor stalls would be noticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(h);
    // The recorded reasons come before curl's codes, because an abort from a callback yields only
    // a general write or abort code. This one also carries exceptions from the progress function.
    if (transfer.sink_error)
        std::rethrow_exception(transfer.sink_error);
    if (code == CURLE_OK)
        return;
    if (transfer.stopped)
        throw Cancelled();
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        throw TransferError("Dosya çok büyük: en fazla " + limit_text(request.limits.max_bytes) + " indirilebilir.");
    // The code covers the connection time-out, the flag a silence noticed by on_progress.
    if (transfer.stalled || code == CURLE_OPERATION_TIMEDOUT)
        throw TransferError("Sunucu zamanında yanıt vermedi.");
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        throw TransferError("Sunucu isteği yanıtlamadı (HTTP " + std::to_string(status) + ").");
    }
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY)
        throw TransferError("Sunucuya bağlanılamadı.", detail(code, error_buffer));
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        throw TransferError("Desteklenmeyen adres.");
    if (code == CURLE_TOO_MANY_REDIRECTS)
        throw TransferError("Adres çok fazla yönlendirme yapıyor.");
    throw TransferError("İndirme başarısız oldu.", detail(code, error_buffer));
}

}  // namespace velumo::services
