/*
 * Holds the widgets and the current colour of a text entry dialog; callers read the results
 * through the accessors while the dialog object still exists.
 */
#pragma once
// The dialog behind ask_text: text, point size and a colour swatch.

#include <QDialog>

#include "core/geometry.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velumo::app {

class TextBoxDialog : public QDialog {
    Q_OBJECT
public:
    TextBoxDialog(QWidget* parent, const QString& title, const QString& text, double size, Rgb color);

    QLineEdit* text_edit() const { return text_; }
    QSpinBox* size_box() const { return size_; }
    QPushButton* swatch() const { return swatch_; }
    Rgb color() const { return color_; }

private:
    void choose_color();
    void paint_swatch();

    QLineEdit* text_;
    QSpinBox* size_;
    QPushButton* swatch_;
    // Held apart from the swatch, whose style sheet is derived from it.
    Rgb color_;
};

}  // namespace velumo::app
