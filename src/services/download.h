#pragma once
// Fetching what an outside address names into the staging folder, so it can be opened from there.
// Safe to call on a worker thread; a stop request ends it within about a second.

#include <QString>

#include <filesystem>
#include <stop_token>

#include "http.h"

namespace velumo::services {

struct DownloadOptions {
    HttpLimits limits;  // 60 s and 512 MB unless given
    std::stop_token stop;
    std::function<void(std::int64_t received, std::int64_t total)> progress;  // http and https only
};

// file: copies the local file; http, https: GET with the User-Agent "Velumo-Pro/2.2", following
// redirects. The staged name is the file's, or the address path's last part ("indirme.pdf" when
// there is none), cleaned as stage_pdf cleans names, so it never leaves the staging folder. The
// staged file appears only complete: a failed or stopped fetch leaves nothing behind.
// Throws ShareError ("Dosya bulunamadı.", "Desteklenmeyen adres."), TransferError, Cancelled, or
// Failure when the staging folder cannot be written.
std::filesystem::path download_to_stage(const QString& url, const DownloadOptions& options = {});

// The name an http or https address is staged under, before cleaning.
QString download_name(const QString& url);

}  // namespace velumo::services
