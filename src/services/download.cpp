#include "download.h"

#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <system_error>

#include "file_path.h"
#include "open_target.h"
#include "share_error.h"
#include "staging.h"

namespace velumo::services {

namespace {

// A file in the staging folder that takes the target's name only once it is complete.
class StagedFile {
public:
    explicit StagedFile(const QString& name)
        : target_(staging_dir() / to_path(clean_file_name(name))),
          file_(to_qstring(target_.parent_path() / ".indiriliyor-XXXXXX")) {
        if (!file_.open())
            throw Failure("Geçici dosya oluşturulamadı: " + file_.errorString().toStdString());
    }

    void write(const char* data, std::size_t size) {
        if (file_.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
            throw Failure("Dosyaya yazılamadı: " + file_.errorString().toStdString());
    }

    std::filesystem::path commit() {
        if (!file_.flush())
            throw Failure("Dosyaya yazılamadı: " + file_.errorString().toStdString());
        file_.close();
        std::error_code ec;
        std::filesystem::rename(to_path(file_.fileName()), target_, ec);
        if (ec)
            throw Failure("Dosya yerine konamadı: " + target_.string() + " (" + ec.message() + ")");
        file_.setAutoRemove(false);
        return target_;
    }

private:
    std::filesystem::path target_;
    QTemporaryFile file_;  // removed unless committed
};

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
    if (!std::filesystem::is_regular_file(source, ec))
        throw ShareError("Dosya bulunamadı.");
    QFile input(to_qstring(source));
    if (!input.open(QIODevice::ReadOnly))
        throw Failure("Dosya okunamadı: " + input.errorString().toStdString());
    StagedFile staged(to_qstring(source.filename()));
    char buffer[1 << 16];
    for (qint64 n; (n = input.read(buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            throw Failure("Dosya okunamadı: " + input.errorString().toStdString());
        staged.write(buffer, static_cast<std::size_t>(n));
    }
    return staged.commit();
}

}  // namespace

QString download_name(const QString& url) {
    const QString path = percent_decoded(QUrl(url).path(QUrl::FullyEncoded));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("indirme.pdf") : parts.last();
}

std::filesystem::path download_to_stage(const QString& address, const DownloadOptions& options) {
    const QUrl url(address);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("file"))
        return stage_local_file(url);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw ShareError("Desteklenmeyen adres.");
    StagedFile staged(download_name(address));
    HttpGet request{url.toString(QUrl::FullyEncoded).toStdString(), {"User-Agent: Velumo-Pro/2.2"}, options.limits,
                    options.stop, options.progress};
    http_get(request, [&staged](const char* data, std::size_t size) { staged.write(data, size); });
    return staged.commit();
}

}  // namespace velumo::services
