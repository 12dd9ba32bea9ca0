#pragma once
// Qt's own Turkish texts: the standard buttons (Tamam, İptal, Evet, Hayır...) and Qt's dialogs.

class QCoreApplication;

namespace velumo::app {

// Loads Qt's Turkish translations into the application; returns whether they were found.
bool install_qt_translations(QCoreApplication& application);

}  // namespace velumo::app
