#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velumo::app {

bool install_qt_translations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    // "qt_tr" pulls in the base, widgets and other module catalogues that are installed.
    if (!translator->load("qt_tr", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace velumo::app
