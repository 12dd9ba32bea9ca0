#pragma once
// Interaction modes: what a gesture on a page means, moving objects, the in-place paragraph editor
// and the selection box. Every edit runs through run_op on the page the gesture was on.

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

#include "commands/window_command.h"
#include "core/geometry.h"
#include "dialogs/signature_dialog.h"
#include "viewer/gesture.h"

class QToolButton;

namespace velumo::app {

struct PageObject;

// An object armed for moving by a press in select mode; rect is in page coordinates.
struct ArmedMove {
    QString kind;  // "annot" or "widget"
    int xref = 0;
    Rect rect;
};

class ModeCommands : public WindowCommand {
public:
    using WindowCommand::WindowCommand;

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
    QMap<QString, QList<QToolButton*>> mode_buttons;  // filled as the window builds its surfaces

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
};

}  // namespace velumo::app
