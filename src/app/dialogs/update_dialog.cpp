/*
 * Asks about an available update in a modal message box and turns the clicked button into one of
 * three answers, opening the download address or recording the skip before it returns.
 */
#include "update_dialog.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "core/brand.h"

namespace velumo::app {

UpdateChoice ask_update(QWidget* parent, const services::UpdateInfo& info, QSettings& settings,
                        const std::function<void(const QUrl&)>& open_url) {
    const QString app = brand::APP_NAME;
    const QString notes = info.notes.isEmpty() ? QStringLiteral("Yeni sürüm hazır.") : info.notes;
    QMessageBox box(QMessageBox::Information, app + " güncelleme",
                    QString("%1 %2 yayınlandı.\n\n%3").arg(app, info.version, notes), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);  // the service's words never become markup or links
    QPushButton* download = box.addButton("İndir", QMessageBox::AcceptRole);
    box.addButton("Daha sonra", QMessageBox::RejectRole);
    // Null when the box offers no skip. Without the null test further down, a null clickedButton()
    // would compare equal to it and record a skip.
    QPushButton* skip = info.mandatory ? nullptr : box.addButton("Bu sürümü atla", QMessageBox::DestructiveRole);
    box.exec();
    if (box.clickedButton() == download) {
        // The answer is download whether or not the address passes this check; only the opening
        // depends on it.
        if (services::is_web_address(info.url)) {
            const QUrl url(info.url.trimmed());
            // An empty std::function converts to false, so the default argument leaves the address
            // to the desktop. The cast to void gives both branches the same type.
            open_url ? open_url(url) : (void)QDesktopServices::openUrl(url);
        }
        return UpdateChoice::download;
    }
    if (skip && box.clickedButton() == skip) {
        services::mark_skipped(info, settings);
        return UpdateChoice::skip;
    }
    return UpdateChoice::later;
}

}  // namespace velumo::app
