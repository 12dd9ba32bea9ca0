/*
 * Makes Qt speak Turkish by two routes: translators installed in the application, and an LC_ALL
 * value put in the environment for as long as Qt needs to read its system locale. The second route
 * is taken only when the environment names no language, and restore() undoes it.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace velumo::app {

namespace {

// The words Qt's file dialog shows that its Turkish catalogue lacks.
class FileDialogWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded into this translator, so the base class would call it empty although
    // translate() has words to give.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const QHash<QByteArray, QString> words = {
            {"Folder", "Klasör"},      {"Drive", "Sürücü"},     {"File", "Dosya"},
            {"%1 File", "%1 dosyası"}, {"Shortcut", "Kısayol"}, {"Alias", "Kısayol"},
        };
        // A null string means "not translated", and Qt goes on to the next translator.
        if (QByteArray(context) != "QAbstractFileIconProvider")
            return {};
        return words.value(QByteArray(source));
    }
};

bool names_no_language(const QByteArray& value) {
    return value.isEmpty() || value == "C" || value == "POSIX" || value.startsWith("C.");
}

}  // namespace

bool install_qt_translations(QCoreApplication& application) {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Qt asks the translator installed last first, so these words only fill gaps in the catalogue
    // installed below. They and the default locale stay in force even if that catalogue is not
    // found.
    QCoreApplication::installTranslator(new FileDialogWords(&application));
    auto* translator = new QTranslator(&application);
    // "qt_tr" pulls in the base, widgets and other module catalogues that are installed.
    if (!translator->load("qt_tr", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool names_a_language(const QByteArray& lc_all, const QByteArray& lc_messages, const QByteArray& lang) {
    // A non-empty LC_ALL overrides the other two: LC_ALL=C with LANG=de_DE.UTF-8 names no
    // language.
    if (!lc_all.isEmpty())
        return !names_no_language(lc_all);
    return !names_no_language(lc_messages) || !names_no_language(lang);
}

TurkishSystemLocale::TurkishSystemLocale() {
    if (names_a_language(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")))
        return;
    named_ = true;
    // Keeps an LC_ALL that was set but empty apart from one that was not set, so restore() can
    // bring back either.
    if (qEnvironmentVariableIsSet("LC_ALL"))
        lc_all_ = qgetenv("LC_ALL");
    qputenv("LC_ALL", "tr_TR.UTF-8");
}

void TurkishSystemLocale::restore() {
    if (!named_)
        return;
    named_ = false;
    (void)QLocale::system();  // read now, from the environment that names Turkish
    if (lc_all_)
        qputenv("LC_ALL", *lc_all_);
    else
        qunsetenv("LC_ALL");
    // Makes the C library read its locale again, now from the restored environment.
    std::setlocale(LC_ALL, "");
}

}  // namespace velumo::app
