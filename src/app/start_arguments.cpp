#include "start_arguments.h"

#include <QUrl>

namespace velumo::app {

namespace {

// The desktop starts the program with file: URLs for the files a user opens (Exec=velumo %U);
// those files are opened where they are, not as copies.
QString local_if_file_url(const QString& argument) {
    if (!argument.startsWith(QLatin1String("file:")))
        return argument;
    QUrl url(argument);
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return argument;
    url.setHost(QString());
    return url.toLocalFile();
}

}  // namespace

QStringList file_arguments(const QStringList& arguments) {
    QStringList files;
    bool options_ended = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!options_ended && argument == QLatin1String("--"))
            options_ended = true;
        else if (options_ended || !argument.startsWith(QLatin1Char('-')))
            files << local_if_file_url(argument);
    }
    return files;
}

}  // namespace velumo::app
