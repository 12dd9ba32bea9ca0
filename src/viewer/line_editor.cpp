#include "viewer/line_editor.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velumo::viewer {

namespace {

// Kept in the dark theme too: the editor stands for the white page it covers.
constexpr const char* EDITOR_STYLE =
    "QPlainTextEdit { background: #ffffff; color: #1c2430; border: 1px solid #c41e3a;"
    " border-radius: 2px; padding: 2px; selection-background-color: #d9e4f5;"
    " selection-color: #1c2430; }";
// Border plus padding of the style above, on each side.
constexpr int FRAME = 1 + 2;
// Room around the text inside the viewport, a tenth of the font's pixel size in whole pixels, at
// least one: glyphs that reach left of their origin (j, f, italic capitals) would otherwise be
// clipped at the viewport's edge, and they reach further at large sizes.
constexpr double TEXT_MARGIN = 0.1;

bool is_return(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

LineEditor::LineEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text wraps, so it never needs to scroll sideways; a sideways offset (Qt sets one when a
    // line's width rounds past the viewport) would hide the first letters of every line.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0)
            horizontalScrollBar()->setValue(0);
    });
    setStyleSheet(EDITOR_STYLE);
    hide();
}

void LineEditor::set_text_font(const QFont& font) {
    setFont(font);
    document()->setDocumentMargin(std::max(1.0, std::floor(TEXT_MARGIN * font.pixelSize())));
}

// Laid out here rather than read from the document: a hidden editor has not been resized yet.
int LineEditor::height_for_width(int width) const {
    const double margin = document()->documentMargin();
    const double text_width = width - 2 * FRAME - 2 * margin;
    double height = 2 * margin;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(document()->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(text_width);
            height += line.height();
        }
        layout.endLayout();
    }
    // The scroll bar counts a text as fitting only with one more margin and pixel to spare.
    return 2 * FRAME + static_cast<int>(std::ceil(height + margin)) + 1;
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
