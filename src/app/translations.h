#pragma once
// Qt's own texts in Turkish: the standard buttons (Tamam, İptal, Evet, Hayır...) and Qt's dialogs,
// with their dates, sizes and kinds of file.

#include <QByteArray>

#include <optional>

class QCoreApplication;

namespace velumo::app {

// Loads Qt's Turkish translations into the application, with the few words of its file dialog
// that they lack ("Folder"), and makes Turkish Qt's default locale; returns whether the
// translations were found.
bool install_qt_translations(QCoreApplication& application);

// True when the locale variables name a language; C and POSIX (a fresh machine's) name none.
bool names_a_language(const QByteArray& lc_all, const QByteArray& lc_messages, const QByteArray& lang);

// Qt takes its system locale, which its file dialog shows dates and sizes in, from the environment
// once, when it is first asked. Made before the application object, this names Turkish there when
// the environment names no language; restore(), once the application object is made, fixes Qt's
// system locale and gives child programs and the C library the environment as it was.
class TurkishSystemLocale {
public:
    TurkishSystemLocale();
    void restore();

private:
    bool named_ = false;
    std::optional<QByteArray> lc_all_;  // as it was; nothing when unset
};

}  // namespace velumo::app
