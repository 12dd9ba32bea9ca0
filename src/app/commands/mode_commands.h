#pragma once
// Interaction modes: what a gesture on a page means, moving objects, the in-place paragraph editor
// and the selection box. Every edit runs through run_op on the page the gesture was on.

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

#include "commands/command.h"
#include "core/geometry.h"
#include "dialogs/signature_dialog.h"
#include "viewer/gesture.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace velumo::viewer {
class Viewer;
}

namespace velumo::app {

struct PageObject;
class SignatureCommands;
class ThumbnailList;

// The side panel's selection box: the object's name, the controls for its value and the button
// that applies it.
struct SelectionPanel {
    QGroupBox& box;
    QLabel& name;
    QLineEdit& value;
    QCheckBox& check;
    QComboBox& choice;  // a radio group's, combo box's or list's options
    QListWidget& list;  // a multiple-choice list's options
    QPushButton& apply;
};

// What the modes drive: the view, the thumbnail list (a gesture on another page makes it
// current), the mode's help text, the selection box and each mode's buttons on the surfaces.
struct ModeParts {
    viewer::Viewer& viewer;
    ThumbnailList& thumbs;
    QLabel& help;
    SelectionPanel selection;
    const QMap<QString, QList<QToolButton*>>& buttons;
};

// An object armed for moving by a press in select mode; rect is in page coordinates.
struct ArmedMove {
    QString kind;  // "annot" or "widget"
    int xref = 0;
    Rect rect;
};

class ModeCommands : public Command {
public:
    // A certificate signature waiting in `signatures` is placed in the mode "sign".
    ModeCommands(const CommandContext& context, const ModeParts& parts, SignatureCommands& signatures)
        : Command(context), parts_(parts), signatures_(signatures) {}

    void set_mode(const QString& mode);
    void clear_selection();
    void delete_selection();
    void apply_form();

    // the viewer's notifications
    void _gesture(const viewer::GestureRecord& gesture);
    void _commit_line_edit(const QString& text);
    void _cancel_line_edit();

    QString mode = "select";
    // The visible signature placed in the mode "sign": asked for at the first placement, reused
    // until the mode is entered again.
    std::optional<SignatureChoice> pending_sign;
    std::optional<ArmedMove> _moving;

private:
    void _arm_move(Point point);
    void _finish_move(Point start, Point end);
    void _click(Point point);
    void _drag(Point p1, Point p2);
    void _ink(const std::vector<Point>& points);
    // `dragged`: the user drew the rectangle; a click gives a rectangle at the point.
    void _place_signature(int page, const Rect& rect, bool dragged);
    void _begin_line_edit(Point point);
    void _show_object(const PageObject& object);
    void _show_field_value(const PageObject& field);
    void _click_widget(Point point, const PageObject& widget);

    ModeParts parts_;
    SignatureCommands& signatures_;
};

}  // namespace velumo::app
