#pragma once
// The files and addresses named on the command line.

#include <QStringList>

namespace velumo::app {

// Every argument after the program's name that is not an option, in order; after "--" every
// argument counts, so "velumo -- -odd-name.pdf" names that file. A file: URL of this machine,
// which is how desktops hand over the files a user opens, becomes the file's path.
QStringList file_arguments(const QStringList& arguments);

}  // namespace velumo::app
