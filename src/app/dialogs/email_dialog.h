#pragma once
// The e-mail hand-off dialog: which mail program, the subject and the message text.

#include <QDialog>
#include <QList>

#include <optional>

#include "services/email.h"

class QComboBox;
class QLineEdit;

namespace velumo::app {

struct EmailRequest {
    QString client;   // the chosen client's key
    QString subject;  // trimmed, may be empty
    QString body;     // trimmed, may be empty
};

class EmailDialog : public QDialog {
    Q_OBJECT
public:
    EmailDialog(QWidget* parent, const QList<services::EmailClient>& clients);

    QComboBox* client_box() const { return client_; }
    QLineEdit* subject_edit() const { return subject_; }
    QLineEdit* body_edit() const { return body_; }
    EmailRequest request() const;

private:
    QComboBox* client_;
    QLineEdit* subject_;
    QLineEdit* body_;
};

// The request, or nothing when the user cancels. Offers the clients of this system.
std::optional<EmailRequest> ask_email_send(QWidget* parent,
                                           const QList<services::EmailClient>& clients = services::email_clients());

}  // namespace velumo::app
