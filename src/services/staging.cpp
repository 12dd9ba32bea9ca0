#include "staging.h"

#include <QList>

#include <system_error>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "file_path.h"

namespace velumo::services {

std::filesystem::path staging_dir() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        throw Failure("Geçici klasör bulunamadı: " + ec.message());
    dir /= "VelumoPro-posta";
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw Failure("Geçici klasör oluşturulamadı: " + dir.string() + " (" + ec.message() + ")");
    return dir;
}

QString clean_file_name(const QString& name) {
    // macOS hands over names with decomposed letters (S + cedilla); composed, Turkish letters stay.
    QString cleaned;
    for (char32_t c : name.normalized(QString::NormalizationForm_C).toUcs4()) {
        const bool kept = QChar::isLetterOrNumber(c) || c == U'.' || c == U'_' || c == U'-' || c == U' ';
        cleaned += kept ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    }
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("belge.pdf");
    if (!cleaned.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        cleaned += QLatin1String(".pdf");
    return cleaned;
}

std::filesystem::path stage_pdf(const mu::Bytes& data, const QString& name) {
    const std::filesystem::path target = staging_dir() / to_path(clean_file_name(name));
    write_file_atomically(target, data);
    return target;
}

}  // namespace velumo::services
