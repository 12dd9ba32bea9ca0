/*
 * Chooses the engine program and says whether recognition can run. prepare_ocr() prefers the OCR
 * home when that holds both the engine file and some language data, and adjusts the environment
 * for it; otherwise it looks along the search path. check_ocr() builds on that choice and adds a
 * reason when no engine was found or the home lacks Turkish data. The environment belongs to the
 * whole process, so these changes outlast the call.
 */
#include "ocr_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "core/paths.h"

namespace velumo::engine {

namespace {

namespace fs = std::filesystem;

QString qt_path(const fs::path& path) { return QString::fromStdU16String(path.generic_u16string()); }
fs::path std_path(const QString& path) { return fs::path(path.toStdU16String()); }

// Writing the environment races with every reader in other threads; write only what changes.
void set_variable(const char* name, const QByteArray& value) {
    if (qgetenv(name) != value)
        qputenv(name, value);
}

// Entries are compared in cleaned form, so "/opt/ocr/" counts as "/opt/ocr" and repeated calls do
// not make PATH longer.
void put_in_front_of_search_path(const QString& folder) {
    const QString current = qEnvironmentVariable("PATH");
    const QString wanted = QDir::cleanPath(folder);
    for (const QString& entry : current.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        if (QDir::cleanPath(entry) == wanted)
            return;
    set_variable("PATH", QFile::encodeName(current.isEmpty() ? folder : folder + QDir::listSeparator() + current));
}

void make_executable(const QString& file) {
    const QFile::Permissions permissions = QFile::permissions(file);
    if (!(permissions & QFile::ExeOwner))
        QFile::setPermissions(file, permissions | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QString own_engine(const QString& home) { return home + "/tesseract"; }
QString own_tessdata(const QString& home) { return home + "/tessdata"; }

// Both sides are canonical, so a symbolic link to the engine is still recognised.
// canonicalFilePath() is empty for a path that does not exist, hence a missing home matches no
// engine.
bool is_own_engine(const fs::path& engine, const QString& home) {
    const QString folder = QFileInfo(QFileInfo(qt_path(engine)).canonicalFilePath()).absolutePath();
    const QString canonical_home = QFileInfo(home).canonicalFilePath();
    return !canonical_home.isEmpty() && folder == canonical_home;
}

const char* no_engine_message() {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return "OCR motoru uygulama ile gelmedi. Türkçe dil paketi de gerekli.";
#else
    return "OCR motoru bulunamadı. Türkçe dil paketi de gerekli.";
#endif
}

}  // namespace

std::optional<fs::path> prepare_ocr() {
    const QString home = qt_path(paths::ocr_home());
    const QString engine = own_engine(home);
    const QDir tessdata(own_tessdata(home));
    // Any language file is enough here; the Turkish one is asked for separately in check_ocr().
    if (QFileInfo(engine).isFile() && !tessdata.entryList({"*.traineddata"}, QDir::Files).isEmpty()) {
        make_executable(engine);
        set_variable("TESSDATA_PREFIX", QFile::encodeName(tessdata.path()));
        put_in_front_of_search_path(QDir::toNativeSeparators(home));
        return std_path(engine);
    }
    const QString found = QStandardPaths::findExecutable("tesseract");
    if (found.isEmpty())
        return std::nullopt;
    return std_path(found);
}

OcrReadiness check_ocr() {
    OcrReadiness readiness{prepare_ocr(), {}};
    const QString home = qt_path(paths::ocr_home());
    // An engine from the search path passes without a look at its languages, since its data folder
    // is not known here.
    if (!readiness.engine)
        readiness.reason = no_engine_message();
    else if (is_own_engine(*readiness.engine, home) && !QFileInfo(own_tessdata(home) + "/tur.traineddata").isFile())
        readiness.reason = "Türkçe OCR dili uygulama ile gelmedi.";
    return readiness;
}

std::string ocr_message() { return check_ocr().reason; }

}  // namespace velumo::engine
