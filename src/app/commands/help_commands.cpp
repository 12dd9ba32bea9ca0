/*
 * Handlers that show a message box or hand an address to the desktop. The web entries open
 * constants from the brand header in the user's browser, while the boxes are modal on the
 * command's parent window. Nothing is kept between calls, so they can run in any order.
 */
#include "help_commands.h"

#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QUrl>

#include "core/brand.h"
#include "core/paths.h"
#include "dialogs/terms_dialogs.h"

namespace velumo::app {

void HelpCommands::about() {
    QMessageBox::about(parent(), brand::APP_NAME,
                       QString("%1 %2\n\n"
                               "Düzenleme, kaydetme, imza, sayfa ekleme/çıkarma, e-posta ile gönderme ve Chrome "
                               "eklentisi aynı üründedir.\n\n"
                               "Web: %3\nYardım: %4\nKoşullar: %5\nİndirme: %6\n\n")
                           .arg(brand::APP_NAME, brand::VERSION, brand::SITE_URL, brand::HELP_URL, brand::TERMS_URL,
                                brand::DOWNLOAD_URL));
}

void HelpCommands::open_website() { QDesktopServices::openUrl(QUrl(brand::SITE_URL)); }
void HelpCommands::open_help() { QDesktopServices::openUrl(QUrl(brand::HELP_URL)); }
void HelpCommands::open_terms_page() { QDesktopServices::openUrl(QUrl(brand::TERMS_URL)); }
void HelpCommands::open_downloads() { QDesktopServices::openUrl(QUrl(brand::DOWNLOAD_URL)); }
// The app:: qualifier is needed: without it the name would find this member, which takes no
// argument.
void HelpCommands::show_terms() { app::show_terms(parent()); }

void HelpCommands::show_source() {
    const QString folder = QString::fromStdString(paths::source_dir().string());
    QString notice;
    QFile file(QString::fromStdString(paths::license_file().string()));
    // A file that cannot be opened leaves the notice empty, and the box still names the folder.
    if (file.open(QIODevice::ReadOnly))
        notice = QString::fromUtf8(file.readAll());
    QMessageBox::information(parent(), "Kaynak kod", QString("\n\n%1\n\nKaynak klasörü:\n%2").arg(notice, folder));
    // Runs once the box is closed; a folder that does not exist is not opened.
    if (QFile::exists(folder))
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace velumo::app
