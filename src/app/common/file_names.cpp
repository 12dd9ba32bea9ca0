/*
 * Turns a path into the forms the window needs: file system bytes, one comparable absolute name,
 * or a name with its extension filled in.
 */
#include "file_names.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace velumo::app {

std::string local_name(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString canonical(const QString& path) {
    QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so such a path stays merely
    // absolute.
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString with_extension(QString name, const QString& extension) {
    if (!name.endsWith(extension, Qt::CaseInsensitive))
        name += extension;
    return name;
}

QString with_pdf_extension(QString name) { return with_extension(std::move(name), ".pdf"); }

QString with_some_extension(QString name, const QString& extension) {
    if (QFileInfo(name).suffix().isEmpty())
        name += extension;
    return name;
}

}  // namespace velumo::app
