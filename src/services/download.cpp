/*
 * Brings the file behind an address into staging: a file address is copied from disk, http and
 * https are fetched, other schemes are refused. Both ways write through an owner-only AtomicFile
 * and return its path after commit(), so a caller gets a path only when the whole transfer went
 * through.
 */
#include "download.h"

#include <QFile>
#include <QUrl>

#include <system_error>

#include "core/atomic_write.h"
#include "file_path.h"
#include "open_target.h"
#include "share_error.h"
#include "staging.h"

namespace velumo::services {

namespace {

QString local_file_path(const QUrl& url) {
    QString path = percent_decoded(url.path(QUrl::FullyEncoded));
#ifdef Q_OS_WIN
    while (path.startsWith(QLatin1Char('/')))  // "/C:/..." names a drive
        path.remove(0, 1);
#endif
    return path;
}

std::filesystem::path stage_local_file(const QUrl& url) {
    const std::filesystem::path source = to_path(local_file_path(url));
    std::error_code ec;
    // With an error code the test answers false instead of throwing, so a missing file, a folder
    // and a path that cannot be examined all end in the same message.
    if (!std::filesystem::is_regular_file(source, ec))
        throw ShareError("Dosya bulunamadı.");
    QFile input(to_qstring(source));
    if (!input.open(QIODevice::ReadOnly))
        throw Failure("Dosya okunamadı: " + source.string(), input.errorString().toStdString());
    const std::filesystem::path target = staged_path(to_qstring(source.filename()));
    AtomicFile staged(target, NewFileAccess::owner_only);
    char buffer[1 << 16];
    // read() gives 0 at the end and -1 on an error, so the loop must let negative counts in for
    // the check below to see them.
    for (qint64 n; (n = input.read(buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            throw Failure("Dosya okunamadı: " + source.string(), input.errorString().toStdString());
        staged.write(buffer, static_cast<std::size_t>(n));
    }
    staged.commit();
    return target;
}

}  // namespace

QString download_name(const QString& url) {
    // Decoded before the split, so an encoded slash separates parts too. Empty parts are skipped:
    // "/docs/a.pdf" gives "a.pdf", "/docs/" gives "docs", and an address without a path gets the
    // default name.
    const QString path = percent_decoded(QUrl(url).path(QUrl::FullyEncoded));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("indirme.pdf") : parts.last();
}

std::filesystem::path download_to_stage(const QString& address, const DownloadOptions& options) {
    const QUrl url(address);
    const QString scheme = url.scheme();
    // QUrl lower-cases the scheme, so "HTTPS" in the address matches as well.
    if (scheme == QLatin1String("file"))
        return stage_local_file(url);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw ShareError("Desteklenmeyen adres.");
    const std::filesystem::path target = staged_path(download_name(address));
    AtomicFile staged(target, NewFileAccess::owner_only);
    HttpGet request{url.toString(QUrl::FullyEncoded).toStdString(),
                    {"User-Agent: Velumo-Pro/2.2"},
                    options.limits,
                    options.stop,
                    options.progress};
    // The body is written piece by piece as it is handed over; an exception from here skips
    // commit().
    http_get(request, [&staged](const char* data, std::size_t size) { staged.write(data, size); });
    staged.commit();
    return target;
}

}  // namespace velumo::services
