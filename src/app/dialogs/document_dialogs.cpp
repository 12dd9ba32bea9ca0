/*
 * Builds two modal forms, runs them and copies their fields into plain records once the user
 * accepts. The dialogs live on the stack and own their widgets through the layout, so the fields
 * can still be read after exec has closed the window. The password form runs again until its two
 * opening entries agree or the user gives up, while the metadata form runs once and takes the
 * fields as they stand.
 */
#include "document_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "dialog_buttons.h"

namespace velumo::app {

namespace {

QCheckBox* check_box(const QString& text, bool checked) {
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    return box;
}

QLineEdit* hidden_entry() {
    auto* entry = new QLineEdit;
    entry->setEchoMode(QLineEdit::Password);
    return entry;
}

// Searches from the front, so the first pair with that key wins. A missing key gives an empty
// string, which leaves its entry blank.
QString value_of(const std::vector<std::pair<std::string, std::string>>& record, const char* name) {
    for (const auto& [key, value] : record)
        if (key == name)
            return QString::fromStdString(value);
    return {};
}

}  // namespace

std::optional<PasswordSettings> ask_password_settings(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Parola");
    auto* user = hidden_entry();
    auto* repeat = hidden_entry();
    auto* owner = hidden_entry();
    auto* print = check_box("Yazdırmaya izin ver", true);
    auto* copy = check_box("Metin kopyalamaya izin ver", true);
    auto* edit = check_box("Düzenlemeye izin ver", false);
    auto* form = new QFormLayout;
    form->addRow("Açma parolası", user);
    form->addRow("Parola (tekrar)", repeat);
    form->addRow("Sahip parolası", owner);
    form->addRow(print);
    form->addRow(copy);
    form->addRow(edit);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(&dialog));
    // A typing error would lock the user out of the document: the two entries must agree. The
    // dialog stays open for another try, with what was typed elsewhere kept.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // An empty opening password also leaves the loop, whatever the repeat holds, because it is
        // turned down below with a message of its own. "abc" with "abd" goes round again; an empty
        // entry with "abc" does not.
        if (repeat->text() == user->text() || user->text().isEmpty())
            break;
        QMessageBox::information(&dialog, "Parola", "Parolalar eşleşmiyor. Açma parolasını iki kez aynı yazın.");
        repeat->clear();
        repeat->setFocus();
    }
    // Passwords are taken as typed: spaces count.
    if (user->text().isEmpty()) {
        // The form has already closed, so this message belongs to `parent`. The caller gets the
        // same empty result as after a cancel.
        QMessageBox::information(parent, "Parola", "Açma parolası boş bırakılamaz.");
        return std::nullopt;
    }
    // An empty owner entry falls back to the opening password, so the owner password returned is
    // never empty: "abc" with nothing typed for the owner gives "abc" for both.
    return PasswordSettings{user->text(), owner->text().isEmpty() ? user->text() : owner->text(), print->isChecked(),
                            copy->isChecked(), edit->isChecked()};
}

std::optional<MetadataFields> ask_metadata(QWidget* parent,
                                           const std::vector<std::pair<std::string, std::string>>& current) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Belge bilgisi");
    // Keys must match exactly, case included. Entries of `current` under other names are neither
    // shown nor returned.
    auto* title = new QLineEdit(value_of(current, "title"));
    auto* author = new QLineEdit(value_of(current, "author"));
    auto* subject = new QLineEdit(value_of(current, "subject"));
    auto* keywords = new QLineEdit(value_of(current, "keywords"));
    title->setMinimumWidth(320);
    auto* form = new QFormLayout;
    form->addRow("Başlık", title);
    form->addRow("Yazar", author);
    form->addRow("Konu", subject);
    form->addRow("Anahtar sözcükler", keywords);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The texts are returned untrimmed. A field the user cleared comes back as an empty string
    // inside the record, so it differs from a cancel, which gives no record.
    return MetadataFields{title->text(), author->text(), subject->text(), keywords->text()};
}

}  // namespace velumo::app
