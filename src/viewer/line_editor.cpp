#include "viewer/line_editor.h"

#include <QKeyEvent>

namespace velumo::viewer {

namespace {

// Kept in the dark theme too: the editor stands for the white page it covers.
constexpr const char* EDITOR_STYLE =
    "QPlainTextEdit { background: #ffffff; color: #1c2430; border: 1px solid #c41e3a;"
    " border-radius: 2px; padding: 2px; selection-background-color: #d9e4f5;"
    " selection-color: #1c2430; }";

bool is_return(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

LineEditor::LineEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(EDITOR_STYLE);
    // The padding already spaces the text from the border; the document's own margin would push
    // a single line out of the smallest field and bring up a scroll bar.
    document()->setDocumentMargin(0);
    hide();
}

void LineEditor::commit() {
    if (!is_open() || busy_)
        return;
    busy_ = true;
    const QString text = toPlainText();
    close_keeping_focus();
    busy_ = false;
    emit committed(text);
}

void LineEditor::cancel() {
    if (!is_open() || busy_)
        return;
    busy_ = true;
    close_keeping_focus();
    busy_ = false;
    emit cancelled();
}

// The page under the editor takes the keyboard focus, so that the window's shortcuts (Ctrl+Z
// straight after an edit) reach the window rather than whichever field is next in the tab order.
void LineEditor::close_keeping_focus() {
    if (hasFocus() && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
}

bool LineEditor::event(QEvent* event) {
    // Claim Esc and Enter before a window shortcut on the same key can take them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || is_return(key)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void LineEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (is_return(event) && !(event->modifiers() & Qt::ShiftModifier)) {
        commit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LineEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    commit();
}

}  // namespace velumo::viewer
