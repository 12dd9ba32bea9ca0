#pragma once
// File names as the window handles them.

#include <QString>

#include <string>

namespace velumo::app {

// The name as the file system wants it (bytes in the platform's file name encoding).
std::string local_name(const QString& path);
// Absolute, with links resolved where the file exists: two names of one file compare equal.
QString canonical(const QString& path);
// `extension` (".png") appended unless the name already ends in it, in any letter case.
QString with_extension(QString name, const QString& extension);
QString with_pdf_extension(QString name);
// `extension` (".txt") appended when the name has none at all: "notlar.md" stays as it is.
QString with_some_extension(QString name, const QString& extension);

}  // namespace velumo::app
