/*
 * Edits a line of text with its point size and colour. The colour is kept in color_ as fractions
 * from 0 to 1, and the swatch button is only a picture of it, so it must be repainted after each
 * change.
 */
#include "text_box_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "input_dialogs.h"

namespace velumo::app {

TextBoxDialog::TextBoxDialog(QWidget* parent, const QString& title, const QString& text, double size, Rgb color)
    : QDialog(parent),
      text_(new QLineEdit(text)),
      size_(new QSpinBox),
      swatch_(new QPushButton("Renk")),
      color_(color) {
    setWindowTitle(title);
    resize(420, 220);
    size_->setRange(6, 96);
    size_->setValue(initial_point_size(size));
    // color_ is already set by the initialiser list, so the button shows the given colour from the
    // start.
    paint_swatch();
    connect(swatch_, &QPushButton::clicked, this, &TextBoxDialog::choose_color);

    auto* form = new QFormLayout;
    form->addRow("Metin", text_);
    form->addRow("Punto", size_);
    form->addRow("", swatch_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TextBoxDialog::choose_color() {
    QColor start(color_hex(color_));
    QColor chosen = QColorDialog::getColor(start, this, "Yazı rengi");
    // A cancelled colour dialog returns an invalid colour; the old one then stays.
    if (!chosen.isValid())
        return;
    color_ = {chosen.red() / 255.0, chosen.green() / 255.0, chosen.blue() / 255.0};
    paint_swatch();
}

// The label stays readable on any colour: light on a dark swatch, dark on a light one.
void TextBoxDialog::paint_swatch() {
    // Weights the channels by how bright they look: pure red gives 0.2126 and a white label,
    // yellow gives 0.9278 and a dark one.
    const double luminance = 0.2126 * color_[0] + 0.7152 * color_[1] + 0.0722 * color_[2];
    swatch_->setStyleSheet(QString("background: %1; color: %2; border: 1px solid #cfd4dc;")
                               .arg(color_hex(color_), luminance < 0.5 ? "#ffffff" : "#1c2430"));
}

}  // namespace velumo::app
