/*
 * Asks for the settings of a watermark and of a header and footer. Each function builds its dialog
 * on the stack, waits for it to close and copies the widget values into a plain struct before the
 * widgets are destroyed. Blank text gives the same empty result as a cancel, so a caller cannot
 * tell them apart.
 */
#include "stamp_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialog_buttons.h"

namespace velumo::app {

namespace {

// The value is held within the range: 130 in a box of 18 to 120 would show 120. This is what keeps
// the returned numbers inside the limits promised by the structs.
QSpinBox* spin_box(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

}  // namespace

std::optional<WatermarkSettings> ask_watermark(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Filigran");
    auto* text = new QLineEdit("TASLAK");
    auto* size = spin_box(18, 120, 54);
    auto* angle = spin_box(-80, 80, 35);
    auto* form = new QFormLayout;
    form->addRow("Metin", text);
    form->addRow("Punto", size);
    form->addRow("Açı", angle);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString trimmed = text->text().trimmed();
    // Checked after trimming, so a text of spaces alone is refused too.
    if (trimmed.isEmpty())
        return std::nullopt;
    return WatermarkSettings{trimmed, double(size->value()), double(angle->value())};
}

std::optional<HeaderFooterSettings> ask_header_footer(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Üstbilgi ve sayfa numarası");
    auto* header = new QLineEdit;
    auto* footer = new QLineEdit("{n} / {toplam}");
    auto* size = spin_box(8, 28, 10);
    auto* start = spin_box(1, 99999, 1);
    auto* only_this = new QCheckBox("Yalnızca bu sayfa");
    auto* form = new QFormLayout;
    form->addRow("Üstbilgi", header);
    form->addRow("Altbilgi", footer);
    form->addRow("Punto", size);
    form->addRow("İlk numara", start);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Yer tutucular: {n} sayfa numarası, {toplam} sayfa sayısı."));
    layout->addLayout(form);
    layout->addWidget(only_this);
    layout->addWidget(ok_cancel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Trimming serves only this test. One filled template is enough: an empty header with the
    // footer "{n} / {toplam}" is accepted.
    if (header->text().trimmed().isEmpty() && footer->text().trimmed().isEmpty())
        return std::nullopt;
    // The templates keep their outer spaces, and the placeholders are returned unreplaced.
    return HeaderFooterSettings{header->text(), footer->text(), double(size->value()), start->value(),
                                only_this->isChecked()};
}

}  // namespace velumo::app
