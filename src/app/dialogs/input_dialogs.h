#pragma once
// Small modal dialogs that collect one value. Each returns nothing when the user cancels; none
// keeps state or touches a document.

#include <QString>
#include <QStringList>

#include <optional>

#include "core/geometry.h"

class QWidget;

namespace velumo::app {

struct TextBoxInput {
    QString text;  // exactly as typed
    double size = 14;
    Rgb color{0, 0, 0};
};

// The typed password (possibly empty) for the file at `path`.
std::optional<QString> ask_password(QWidget* parent, const QString& path);
// Text, size and colour of a new text box; nothing for blank text.
std::optional<TextBoxInput> ask_text(QWidget* parent, const QString& title, const QString& text = {}, double size = 0,
                                     Rgb color = {0, 0, 0});
// A note's text, trimmed; nothing when blank.
std::optional<QString> ask_note(QWidget* parent);
// A form field's name, trimmed; nothing when blank.
std::optional<QString> ask_field_name(QWidget* parent, const QString& proposed);

struct ChoiceFieldInput {
    QString name;         // trimmed
    QStringList options;  // one a line, each trimmed, empty lines left out
};
// A radio group's or combo box's name (`proposed` filled in) and its options; nothing when
// cancelled or the name is blank. The dialog is titled `title`.
std::optional<ChoiceFieldInput> ask_choice_field(QWidget* parent, const QString& title, const QString& proposed);
// True only for Yes.
bool confirm(QWidget* parent, const QString& question);

// The swatch's colour name: each channel × 255, truncated.
QString color_hex(const Rgb& color);
// The spin box's start value: 12 for 0, rounded half to even, clamped to 6-96.
int initial_point_size(double size);

}  // namespace velumo::app
