/*
 * Collects small answers through short modal dialogs, and converts colours and point sizes for
 * display and entry. Each ask function folds a cancel and, where an answer is required, a blank
 * one into the same empty optional, so callers have a single case to handle. One-line prompts use
 * Qt's ready-made dialogs. The note also takes an event filter, so that the keyboard can both
 * leave its multi-line field and write a tab in it.
 */
#include "input_dialogs.h"

#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/brand.h"
#include "dialog_buttons.h"
#include "text_box_dialog.h"

namespace velumo::app {

QString color_hex(const Rgb& color) {
    // Truncates first and clamps afterwards: 0.5 gives 127, and 1.2 gives 306, cut to 255. The
    // colour {1, 0.5, 0} becomes "#ff7f00".
    auto channel = [](double v) { return std::clamp(static_cast<int>(v * 255), 0, 255); };
    return QColor(channel(color[0]), channel(color[1]), channel(color[2])).name();
}

int initial_point_size(double size) {
    if (size == 0)
        size = 12;
    return std::clamp(static_cast<int>(std::nearbyint(size)), 6, 96);
}

std::optional<QString> ask_password(QWidget* parent, const QString& path) {
    bool ok = false;
    QString password = QInputDialog::getText(parent, "Parola", "Bu dosya parola istiyor:\n" + path, QLineEdit::Password,
                                             QString(), &ok);
    // OK with an empty entry is an answer and is returned; only `ok` tells it from a cancel.
    if (!ok)
        return std::nullopt;
    return password;
}

std::optional<TextBoxInput> ask_text(QWidget* parent, const QString& title, const QString& text, double size,
                                     Rgb color) {
    TextBoxDialog dialog(parent, title, text, size, color);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString typed = dialog.text_edit()->text();
    // Trimming only decides whether there is text at all; the text returned keeps its outer spaces
    // and line breaks.
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    return TextBoxInput{typed, static_cast<double>(dialog.size_box()->value()), dialog.color()};
}

namespace {

// Ctrl+Tab writes the tab that Tab, moving the focus as in every other field, no longer writes.
class TabWithControl : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the handling of the key, so the edit does not act on the same press as
    // well; other events pass through with false. The cast below relies on the filter being
    // installed on a QPlainTextEdit and nothing else.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (!key || key->key() != Qt::Key_Tab || !(key->modifiers() & Qt::ControlModifier))
            return false;
        static_cast<QPlainTextEdit*>(watched)->insertPlainText("\t");
        return true;
    }
};

}  // namespace

std::optional<QString> ask_note(QWidget* parent) {
    QInputDialog dialog(parent);
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setWindowTitle("Not");
    dialog.setLabelText("Not metni:");
    // The edit belongs to QInputDialog, so it is looked up by type. Should none be found, the
    // dialog still runs, with its usual Tab behaviour.
    if (auto* edit = dialog.findChild<QPlainTextEdit*>()) {
        edit->setTabChangesFocus(true);
        // The dialog is the filter's parent and deletes it.
        edit->installEventFilter(new TabWithControl(&dialog));
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString text = dialog.textValue().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> ask_field_name(QWidget* parent, const QString& proposed) {
    bool ok = false;
    QString name = QInputDialog::getText(parent, "Form alanı", "Alan adı:", QLineEdit::Normal, proposed, &ok).trimmed();
    if (!ok || name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<ChoiceFieldInput> ask_choice_field(QWidget* parent, const QString& title, const QString& proposed) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* name = new QLineEdit(proposed);
    name->setObjectName("fieldName");
    auto* options = new QPlainTextEdit;
    options->setObjectName("fieldOptions");
    options->setPlaceholderText("Her satıra bir seçenek");
    auto* form = new QFormLayout;
    form->addRow("Alan adı:", name);
    form->addRow("Seçenekler:", options);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(&dialog));
    // Only the name is required; an empty option list is returned as it is, for the caller to
    // judge.
    if (dialog.exec() != QDialog::Accepted || name->text().trimmed().isEmpty())
        return std::nullopt;
    ChoiceFieldInput input{name->text().trimmed(), {}};
    // The lines "A", " " and " B " give the options "A" and "B". Order and duplicates are kept.
    for (const QString& line : options->toPlainText().split('\n'))
        if (!line.trimmed().isEmpty())
            input.options << line.trimmed();
    return input;
}

bool confirm(QWidget* parent, const QString& question) {
    // Comparing with Yes makes every other way of leaving the box count as a refusal.
    return QMessageBox::question(parent, brand::APP_NAME, question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace velumo::app
