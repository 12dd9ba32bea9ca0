/*
 * Asks in a modal dialog for the recognition language and whether only pages without text are
 * meant, and hands both back as a record without starting any recognition itself.
 */
#include "ocr_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velumo::app {

std::optional<OcrChoice> ask_ocr(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Metin tanıma");
    auto* intro = new QLabel("Taranmış sayfalardaki yazı seçilebilir hale gelir. Yazısı olan sayfalara dokunulmaz.");
    intro->setWordWrap(true);
    auto* language = new QComboBox;
    // The item data is the code returned, the label only what the user reads. The first item added
    // becomes the current one, so both languages together are the default.
    language->addItem("Türkçe ve İngilizce", "tur+eng");
    language->addItem("Türkçe", "tur");
    language->addItem("İngilizce", "eng");
    auto* only_empty = new QCheckBox("Yalnızca metinsiz sayfalar");
    // Starts checked, so a user who simply accepts gets the narrower choice.
    only_empty->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow("Dil", language);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(only_empty);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting only hides the dialog; its widgets live until the function returns, so they can
    // still be read here.
    return OcrChoice{language->currentData().toString(), only_empty->isChecked()};
}

}  // namespace velumo::app
