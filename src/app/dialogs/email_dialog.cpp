/*
 * Asks which mail program to use and what subject and message to give it, and returns the answer
 * as a plain record. ask_email_send runs the dialog and, once it is accepted, calls request() to
 * read the widgets while the dialog still exists. Nothing is sent or opened here.
 */
#include "email_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/brand.h"

namespace velumo::app {

EmailDialog::EmailDialog(QWidget* parent, const QList<services::EmailClient>& clients)
    : QDialog(parent), client_(new QComboBox), subject_(new QLineEdit), body_(new QLineEdit) {
    setWindowTitle("E-posta ile gönder");
    setMinimumWidth(420);
    // The label is what the user reads; the key travels as item data, so request() returns it
    // whatever the label says.
    for (const auto& client : clients)
        client_->addItem(client.label, client.key);
    subject_->setPlaceholderText("Konu");
    // The message starts as real text that is returned unless edited, whereas the subject has only
    // a placeholder and stays empty until typed.
    body_->setText("Velumo Pro ile düzenlenen belge ekte.");

    auto* form = new QFormLayout;
    form->addRow("Uygulama", client_);
    form->addRow("Konu", subject_);
    form->addRow("Mesaj", body_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Ekle ve aç");
    buttons->button(QDialogButtonBox::Cancel)->setText("Vazgeç");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Placing the widgets in this layout makes the dialog their parent, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString("Düzenlenen PDF %1 üzerinden e-postaya eklenir.").arg(brand::APP_NAME)));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

EmailRequest EmailDialog::request() const {
    // With no clients in the box there is no current data, and the key comes out as an empty
    // string.
    return {client_->currentData().toString(), subject_->text().trimmed(), body_->text().trimmed()};
}

std::optional<EmailRequest> ask_email_send(QWidget* parent, const QList<services::EmailClient>& clients) {
    EmailDialog dialog(parent, clients);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.request();
}

}  // namespace velumo::app
