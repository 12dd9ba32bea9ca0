#pragma once
// The inline paragraph editor laid over a page: a plain-text box that hands its text back on
// Enter or focus loss and drops it on Esc.

#include <QPlainTextEdit>
#include <QString>

namespace velumo::viewer {

// The family the editor shows its text in (the paragraph's own, as it will be written).
struct EditorFace {
    QString family;  // empty: the canvas's font
    bool bold = false;
    bool italic = false;
};

// Emits exactly one committed or cancelled per edit: the busy flag and the hidden state turn the
// nested commit from the focus loss that hiding causes into a no-op.
class LineEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LineEditor(QWidget* parent);

    bool is_open() const { return !isHidden(); }
    // The font and, with it, the room kept around the text.
    void set_text_font(const QFont& font);
    // The height that shows every line of the current text at the current font when the editor
    // is `width` pixels wide, frame included.
    int height_for_width(int width) const;
    // Both do nothing unless the editor is open and not already finishing.
    void commit();
    void cancel();

signals:
    void committed(const QString& text);  // line breaks as "\n"
    void cancelled();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void close_keeping_focus();
    bool busy_ = false;
};

}  // namespace velumo::viewer
