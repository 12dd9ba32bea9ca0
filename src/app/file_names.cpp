/*
 * Turns Qt path strings into encoded byte strings, absolute paths and names with a PDF ending.
 */
#include "file_names.h"

#include <QFile>
#include <QFileInfo>

namespace velumo::app {

std::string local_name(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString canonical(const QString& path) {
    QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    // canonicalFilePath() is empty when nothing exists at the path, so a file not yet written
    // still gets an absolute path.
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString with_pdf_extension(QString name) {
    // Case is ignored: "A.PDF" stays as it is, "a" becomes "a.pdf".
    if (!name.endsWith(".pdf", Qt::CaseInsensitive))
        name += ".pdf";
    return name;
}

}  // namespace velumo::app
