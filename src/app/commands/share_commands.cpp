/*
 * Prepares a copy of the document as saving would write it and passes it to the desktop's mail
 * program as a draft. email_document checks for a mail program first, so nobody fills in a message
 * that cannot be sent; without one, offer_copy stages the same copy and offers to show it in its
 * folder. Errors from either route end in a message box.
 */
#include "share_commands.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "controller/operations/share_operations.h"
#include "core/brand.h"
#include "dialogs/email_dialog.h"
#include "dialogs/input_dialogs.h"
#include "services/email.h"
#include "services/share_error.h"

namespace velumo::app {

void ShareCommands::email_document() {
    if (!require_doc())
        return;
    const std::optional<QString> path = controller().path();
    // A document without a path has no file name yet, so a fixed one names the attachment and
    // stands in for an empty subject.
    const QString name = path ? QFileInfo(*path).fileName() : QString("belge.pdf");
    if (!services::mail_program_available()) {
        offer_copy(name);
        return;
    }
    const auto request = ask_email_send(parent());
    if (!request)
        return;
    // The question is for a document that has a file on disk, where the attachment would differ
    // from that file. One without a path goes straight on.
    if (controller().dirty() && path &&
        !confirm(parent(), "Kaydedilmemiş değişiklikler var. E-postaya güncel hâli eklensin mi?"))
        return;
    try {
        const QString staged = stage_as_saved(controller(), name);
        // Empty answers fall back: the client to "mail", the subject to the attachment's name.
        services::send_email(staged, request->client.isEmpty() ? QString("mail") : request->client,
                             request->subject.isEmpty() ? name : request->subject, request->body);
    } catch (const services::ShareError& e) {
        QMessageBox::warning(parent(), brand::APP_NAME, QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        QMessageBox::warning(parent(), brand::APP_NAME, "E-posta açılamadı.\n\n" + QString::fromUtf8(e.what()));
        return;
    }
    status("E-posta taslağı açıldı", 4000);
}

void ShareCommands::offer_copy(const QString& name) {
    // Declared outside the try block because the message and the folder button below still need
    // the path.
    QString staged;
    try {
        staged = stage_as_saved(controller(), name);
    } catch (const std::exception& e) {
        QMessageBox::warning(parent(), brand::APP_NAME, "E-posta açılamadı.\n\n" + QString::fromUtf8(e.what()));
        return;
    }
    const QString text = "Bu bilgisayarda e-posta programı bulunamadı. Belgenin gönderilecek kopyası hazırlandı:\n" +
                         staged + "\n\nKopyayı e-postanıza kendiniz ekleyebilirsiniz.";
    QMessageBox box(QMessageBox::Information, brand::APP_NAME, text, QMessageBox::NoButton, parent());
    QPushButton* show = box.addButton("Klasörde göster", QMessageBox::AcceptRole);
    // With custom buttons the escape button is named outright, so that Escape or closing the
    // window counts as "Kapat" and opens no folder.
    box.setEscapeButton(box.addButton("Kapat", QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() != show)
        return;
    try {
        services::show_in_folder(staged);
    } catch (const services::ShareError& e) {
        QMessageBox::warning(parent(), brand::APP_NAME, QString::fromUtf8(e.what()));
    }
}

}  // namespace velumo::app
