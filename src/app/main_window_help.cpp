// The Help menu: about box, the product's web pages, the terms and the source notice.

#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QUrl>

#include "core/brand.h"
#include "core/paths.h"
#include "dialogs/terms_dialogs.h"
#include "main_window.h"

namespace velumo::app {

void MainWindow::about() {
    QMessageBox::about(this, brand::APP_NAME,
                       QString("%1 %2\n\n"
                               "Düzenleme, kaydetme, imza, sayfa ekleme/çıkarma, e-posta ile gönderme ve Chrome "
                               "eklentisi aynı üründedir.\n\n"
                               "Web: %3\nYardım: %4\nKoşullar: %5\nİndirme: %6\n\n")
                           .arg(brand::APP_NAME, brand::VERSION, brand::SITE_URL, brand::HELP_URL, brand::TERMS_URL,
                                brand::DOWNLOAD_URL));
}

void MainWindow::open_website() { QDesktopServices::openUrl(QUrl(brand::SITE_URL)); }
void MainWindow::open_help() { QDesktopServices::openUrl(QUrl(brand::HELP_URL)); }
// Opens the terms in the system's browser, while show_terms() stays inside the program.
void MainWindow::open_terms_page() { QDesktopServices::openUrl(QUrl(brand::TERMS_URL)); }
void MainWindow::open_downloads() { QDesktopServices::openUrl(QUrl(brand::DOWNLOAD_URL)); }
// The app:: qualifier is required: inside the class, plain show_terms would find this member,
// which takes no arguments, and the call would not compile.
void MainWindow::show_terms() { app::show_terms(this); }

void MainWindow::show_source() {
    const QString folder = QString::fromStdString(paths::source_dir().string());
    QString notice;
    QFile file(QString::fromStdString(paths::license_file().string()));
    // If the licence file can't be opened, notice stays empty and the dialog still names the
    // source folder.
    if (file.open(QIODevice::ReadOnly))
        notice = QString::fromUtf8(file.readAll());
    // Both values go into one arg() call, so a "%2" inside the licence text is left alone instead
    // of being replaced by the folder. The box is modal, so the folder opens only after it is
    // dismissed.
    QMessageBox::information(this, "Kaynak kod", QString("\n\n%1\n\nKaynak klasörü:\n%2").arg(notice, folder));
    if (QFile::exists(folder))
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace velumo::app
