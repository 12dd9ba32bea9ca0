/*
 * Writes a document under a cleaned name into a folder that belongs to the current user alone.
 * staging_dir picks the runtime folder or the temporary one and has private_folder create and
 * check it on each call, so staged_path touches the disk too.
 */
#include "staging.h"

#include <QList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "core/atomic_write.h"
#include "core/error_text.h"
#include "core/errors.h"
#include "file_path.h"

namespace velumo::services {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void folder_failure(const std::string& what, const fs::path& dir, int error) {
    throw Failure(what + ": " + dir.string() + " (" + system_reason(error) + ")", std::strerror(error));
}

// The folder of the user's own that nobody else may enter; a sticky /tmp lets nobody else rename
// or remove it once it is there.
fs::path private_folder(const fs::path& dir) {
    // A folder from an earlier run is accepted here and then has to pass the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        folder_failure("Geçici klasör oluşturulamadı", dir, errno);
    struct stat st;
    // lstat does not follow links, so a symbolic link fails the folder test even if it points to a
    // folder. Ownership is checked before the mode is changed.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw Failure("Geçici klasör kullanılamaz; başka bir kullanıcının ya da bir klasör değil: " + dir.string());
    // Mode 0755 & 077 leaves 055, so the folder is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        folder_failure("Geçici klasör başkalarına kapatılamadı", dir, errno);
    return dir;
}

// $XDG_RUNTIME_DIR counts only as the user's private folder, as the desktop makes it.
bool is_private_runtime_folder(const char* dir) {
    struct stat st;
    // The null test must come first, as getenv returns null for an unset variable.
    return dir && fs::path(dir).is_absolute() && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path staging_dir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (is_private_runtime_folder(runtime))
        return private_folder(fs::path(runtime) / "VelumoPro-posta");
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec)
        throw Failure("Geçici klasör bulunamadı.", ec.message());
    // The user id keeps users of a shared temporary folder apart: id 1000 gets
    // "VelumoPro-posta-1000".
    return private_folder(temporary / ("VelumoPro-posta-" + std::to_string(::geteuid())));
}

QString clean_file_name(const QString& name) {
    // macOS hands over names with decomposed letters (S + cedilla); composed, Turkish letters stay.
    QString cleaned;
    // Works on whole code points, so letters outside the basic plane are not split. Separators
    // become "_": "../x" ends as ".._x.pdf".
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

std::filesystem::path staged_path(const QString& name) { return staging_dir() / to_path(clean_file_name(name)); }

std::filesystem::path stage_pdf(const mu::Bytes& data, const QString& name) {
    // Names that clean to the same text share one path.
    const std::filesystem::path target = staged_path(name);
    write_file_atomically(target, data, NewFileAccess::owner_only);
    return target;
}

}  // namespace velumo::services
