/*
 * Translates the viewer's gestures into operations on the page they were made on, with the current
 * mode deciding which. A press in select mode arms the object under it, and the click or drag that
 * follows drops that move or finishes it; in other modes a click or drag leads to a placement, a
 * mark, a dialog or the paragraph editor. The controller's view state carries the page index, the
 * selection and the open line edit from one call to the next, so an object has to be shown before
 * it can be applied or deleted.
 */
#include "mode_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <utility>

#include "commands/signature_commands.h"
#include "common/annotation_names.h"
#include "controller/operations/object_operations.h"
#include "controller/operations/page_operations.h"
#include "controller/operations/signature_operations.h"
#include "controller/page_queries.h"
#include "dialogs/input_dialogs.h"
#include "mode_help.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

Point point_of(const QPointF& p) { return {p.x(), p.y()}; }

// How the side panel takes a field's value: a check box, a drop-down of the options (a radio
// group, a combo box, a list of one value), a list for several values, or the text; buttons and
// signature fields have none.
enum class ValueControl { none, check, choice, choices, text };

// Both _show_field_value and apply_form choose by this function, so the control that was filled is
// the one read back. A kind not named here is treated as text.
ValueControl value_control(const std::string& kind, bool multi_select) {
    if (kind == "button" || kind == "signature")
        return ValueControl::none;
    if (kind == "checkbox")
        return ValueControl::check;
    if (kind == "radio" || kind == "combo" || (kind == "list" && !multi_select))
        return ValueControl::choice;
    return kind == "list" ? ValueControl::choices : ValueControl::text;
}
QRectF rect_of(const Rect& r) { return {QPointF(r.x0, r.y0), QPointF(r.x1, r.y1)}; }

struct Placement {
    double min_width;
    double min_height;
};

// Minimum placement sizes of the modes that place an object in a dragged rectangle.
std::optional<Placement> placement_for(const QString& mode) {
    // A mode missing from this table gets no placement, and _drag then ignores the gesture. A new
    // placing mode therefore needs an entry here as well as a branch in _drag.
    static const QMap<QString, Placement> sizes = {
        {"rect", {8, 8}},    {"redact", {8, 8}},  {"crop", {12, 12}},   {"add_text", {120, 28}},
        {"image", {80, 80}}, {"sign", {120, 48}}, {"field", {140, 22}}, {"combo", {140, 22}},
    };
    auto it = sizes.find(mode);
    return it == sizes.end() ? std::nullopt : std::optional<Placement>(*it);
}

}  // namespace

void ModeCommands::set_mode(const QString& new_mode) {
    // Both checks compare with the old mode, so they have to stand before the assignment below.
    // Entering "sign" from another mode forgets the last signature, choosing "sign" again while in
    // it keeps it, and leaving it cancels the waiting in signatures_.
    if (new_mode == "sign" && mode != "sign")
        pending_sign.reset();
    if (mode == "sign" && new_mode != "sign")
        signatures_.cancel_waiting();
    mode = new_mode;
    _moving.reset();
    parts_.viewer.canvas()->set_ghost(std::nullopt);
    for (auto it = parts_.buttons.begin(); it != parts_.buttons.end(); ++it) {
        for (QToolButton* button : it.value()) {
            // setChecked emits toggled when the state changes; blocking it keeps this update of
            // the buttons from being taken for the user's own choice.
            QSignalBlocker block(button);
            button->setChecked(it.key() == new_mode);
        }
    }
    parts_.viewer.set_mode(new_mode);
    parts_.help.setText(MODE_HELP.value(new_mode));
}

void ModeCommands::_gesture(const viewer::GestureRecord& gesture) {
    if (!controller().has_pages())
        return;
    const int count = controller().page_count();
    // A reference into the view state: assigning to it below changes the current page for every
    // handler called from here, since they read page_index again themselves.
    int& page = controller().view().page_index;
    if (gesture.page >= 0 && gesture.page < count && gesture.page != page) {
        page = gesture.page;
        {
            // Without the block, setCurrentRow would announce a row change as if the user had
            // picked the thumbnail. The block ends with the inner scope, before chrome_stale is
            // emitted.
            QSignalBlocker block(parts_.thumbs);
            parts_.thumbs.setCurrentRow(gesture.page);
        }
        emit chrome_stale();
    }
    const Point point = point_of(gesture.p1);
    const Point end = point_of(gesture.p2);
    if (gesture.kind == "down") {
        _arm_move(point);
    } else if (gesture.kind == "ink") {
        std::vector<Point> points;
        for (const QPointF& p : gesture.points)
            points.push_back(point_of(p));
        _ink(points);
    } else if (gesture.kind == "click") {
        // A press and release without a drag moves nothing, so the move armed by the press is
        // dropped before the click is handled.
        _moving.reset();
        parts_.viewer.canvas()->setCursor(Qt::ArrowCursor);
        _click(point);
    } else if (gesture.kind == "drag") {
        // In select mode a drag that began on empty page has nothing armed. It falls to _drag,
        // which has no placement for "select" and does nothing.
        if (mode == "select" && _moving)
            _finish_move(point, end);
        else
            _drag(point, end);
    }
}

void ModeCommands::_arm_move(Point point) {
    _moving.reset();
    viewer::DocumentCanvas* canvas = parts_.viewer.canvas();
    canvas->set_ghost(std::nullopt);
    if (mode != "select")
        return;
    const int page = controller().view().page_index;
    // Annotations are tried before form fields, so where both lie under the point the annotation
    // is the one that moves. A plain click in _click asks in the opposite order.
    std::optional<PageObject> object = annot_at(controller(), page, point);
    if (!object)
        object = widget_at(controller(), page, point);
    if (!object)
        return;
    _moving = ArmedMove{object->kind, object->xref, object->rect};
    canvas->set_ghost(rect_of(object->rect));
    canvas->setCursor(Qt::SizeAllCursor);
}

void ModeCommands::_finish_move(Point start, Point end) {
    // Takes the armed move and empties the member in one step, so none of the returns below can
    // leave an old move armed for the next drag.
    const std::optional<ArmedMove> armed = std::exchange(_moving, std::nullopt);
    viewer::DocumentCanvas* canvas = parts_.viewer.canvas();
    canvas->set_ghost(std::nullopt);
    canvas->setCursor(Qt::ArrowCursor);
    if (!armed)
        return;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // Page units, and both directions must be small: a shift of 0.4 by 0.9 is dropped as a shaky
    // click, while 0 by 3 still moves the object.
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
        return;
    run_op("Nesne taşındı", move_object(armed->kind, controller().view().page_index, armed->xref, dx, dy));
}

void ModeCommands::_click(Point point) {
    const int page = controller().view().page_index;
    // These modes place something on a plain click too. Passing the point twice makes an empty
    // rectangle, which place_rect receives together with the mode's minimum size. "rect", "redact"
    // and "crop" are not in the list, so they need a real drag.
    if (mode == "sign" || mode == "field" || mode == "combo" || mode == "image" || mode == "add_text") {
        _drag(point, point);
    } else if (mode == "text") {
        _begin_line_edit(point);
    } else if (mode == "note") {
        if (auto text = ask_note(parent()))
            run_op("Not eklendi", add_note(page, point, *text));
    } else if (mode == "check") {
        if (auto name = ask_field_name(parent(), unique_field_name(controller(), "onay")))
            run_op("Onay kutusu eklendi", add_checkbox(page, point, *name));
    } else if (mode == "radio") {
        if (auto input = ask_choice_field(parent(), "Seçenek grubu", unique_field_name(controller(), "secim")))
            run_op("Seçenek grubu eklendi", add_radio_group(page, point, input->name, input->options));
    } else if (mode == "select") {
        // The field is looked up first, so a click on a field with an annotation over it shows the
        // field.
        if (auto widget = widget_at(controller(), page, point))
            _click_widget(point, *widget);
        else if (auto annot = annot_at(controller(), page, point))
            _show_object(*annot);
        else
            clear_selection();
    }
}

void ModeCommands::_drag(Point p1, Point p2) {
    const int page = controller().view().page_index;
    if (mode == "highlight" || mode == "underline" || mode == "strike") {
        // The drag may run up or to the left, so its corners are put in order before the size is
        // measured. Only a drag small in both directions is dropped: 100 by 1 along a line of text
        // still marks, 1 by 1 does not.
        const Rect r = Rect{p1.x, p1.y, p2.x, p2.y}.normalized();
        if (r.width() < 2 && r.height() < 2)
            return;
        run_op("İşaret eklendi", mark_words(page, r, mode));
        return;
    }
    const auto placement = placement_for(mode);
    // The marking modes had to return before this point, as they have no entry in the placement
    // table.
    if (!placement)
        return;
    // A placement that does not fit the page is refused before any dialog opens.
    const Rect r = place_rect(controller(), page, p1, p2, placement->min_width, placement->min_height);
    if (mode == "rect") {
        run_op("Dikdörtgen eklendi", add_rect(page, r));
    } else if (mode == "redact") {
        if (confirm(parent(), "Bu alandaki içerik silinir. Kaydetmeden önce geri alınabilir. Devam edilsin mi?"))
            run_breaking_op("İçerik karartıldı", redact(page, r));
    } else if (mode == "crop") {
        if (confirm(parent(), "Sayfa bu alana kırpılsın mı?"))
            run_op("Sayfa kırpıldı", crop_page(page, r), true);
    } else if (mode == "add_text") {
        if (auto input = ask_text(parent(), "Metin ekle", QString(), 14))
            run_op("Metin eklendi. Seç aracıyla taşıyabilirsiniz.",
                   add_text_box(page, r, input->text, input->size, input->color));
    } else if (mode == "image") {
        const QString path = QFileDialog::getOpenFileName(parent(), "Resim", QString(),
                                                          "Resimler (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp)");
        if (!path.isEmpty())
            run_op("Resim eklendi. Seç aracıyla taşıyabilirsiniz.", place_image_file(page, r, path));
    } else if (mode == "field") {
        if (auto name = ask_field_name(parent(), unique_field_name(controller(), "alan")))
            run_op("Form alanı eklendi", add_text_field(page, r, *name));
    } else if (mode == "combo") {
        if (auto input = ask_choice_field(parent(), "Açılır liste", unique_field_name(controller(), "liste")))
            run_op("Açılır liste eklendi", add_combo_box(page, r, input->name, input->options));
    } else if (mode == "sign") {
        // A click arrives here with the same point twice, so differing points are what tells a
        // drawn rectangle from a click.
        _place_signature(page, r, p1.x != p2.x || p1.y != p2.y);
    }
}

void ModeCommands::_place_signature(int page, const Rect& rect, bool dragged) {
    // A certificate waiting for its place takes the box drawn, or the page's free area on a click.
    if (signatures_.place_certificate(page, dragged ? std::optional<Rect>(rect) : std::nullopt))
        return;
    // Once a signature has been placed, a stray click must not place it again.
    if (pending_sign && !dragged) {
        // So the first click in the mode asks for a signature and places it, a second click ends
        // here with the hint, and a drag after that places the same signature without asking.
        status("İmzayı bir kez daha koymak için alanı sürükleyin.", 5000);
        return;
    }
    if (!pending_sign) {
        pending_sign = ask_signature(parent());
        // A cancelled dialog leaves pending_sign empty, so the next click or drag asks again.
        if (!pending_sign)
            return;
    }
    run_op("İmza yerleştirildi. Seç aracıyla taşıyabilirsiniz.",
           place_signature(page, rect, pending_sign->kind, pending_sign->payload));
}

void ModeCommands::_ink(const std::vector<Point>& points) {
    run_op("Çizim eklendi", add_ink(controller().view().page_index, points));
}

void ModeCommands::_begin_line_edit(Point point) {
    const int page = controller().view().page_index;
    auto paragraph = paragraph_at(controller(), page, point);
    if (!paragraph) {
        // No editor opens in either case; the lookup just decides which explanation the user
        // reads.
        if (vector_text_at(controller(), page, point))
            status(vector_drawn_text_message(), 7000);
        else
            status(no_editable_text_message(), 6000);
        return;
    }
    // Keeps the paragraph as found together with its page, because the commit comes later as a
    // separate notification and has to replace this paragraph, whichever page is current by then.
    controller().view().line_edit = LineEdit{*paragraph, page};
    const ParagraphFace face = paragraph_face(*paragraph);
    parts_.viewer.begin_line_edit(rect_of(paragraph->box), QString::fromStdString(paragraph->text), paragraph->size,
                                  paragraph->cursor, page, viewer::EditorFace{face.family, face.bold, face.italic});
    status("Paragrafı yerinde düzenleyin. Enter kaydeder, Esc vazgeçer.", 5000);
}

void ModeCommands::_commit_line_edit(const QString& text) {
    // The pending edit is taken out before anything runs, so a second commit finds none and does
    // nothing. Unchanged text ends the edit without running an operation.
    const std::optional<LineEdit> edit = std::exchange(controller().view().line_edit, std::nullopt);
    if (!edit || text.toStdString() == edit->paragraph.text)
        return;
    run_op("Metin güncellendi", replace_paragraph(*edit, text));
}

void ModeCommands::_cancel_line_edit() { controller().view().line_edit.reset(); }

void ModeCommands::_show_object(const PageObject& object) {
    SelectionPanel& panel = parts_.selection;
    const int page = controller().view().page_index;
    // Holds the object's kind, number and page rather than the object itself. apply_form and
    // delete_selection work from this record, so they reach the page the object was shown on even
    // after the current page has changed.
    controller().view().selection =
        Selection{object.kind.toStdString(), object.xref, page, object.field_kind.toStdString(), object.multi_select};
    parts_.viewer.canvas()->set_selection_outline(viewer::PageBox{page, rect_of(object.rect)});
    panel.box.show();
    // All four value controls are hidden first, so the one shown for the previous object cannot
    // stay visible beside the new one.
    panel.value.hide();
    panel.check.hide();
    panel.choice.hide();
    panel.list.hide();
    if (object.kind == "widget") {
        panel.name.setText((object.name.isEmpty() ? QString("(adsız alan)") : object.name) + " — sürükleyerek taşıyın");
        panel.apply.setText("Değeri kaydet");
        _show_field_value(object);
    } else if (object.type == "FreeText") {
        panel.name.setText("Yazı kutusu — sürükleyerek taşıyın");
        panel.value.setText(object.text);
        panel.value.show();
        panel.apply.setText("Metni kaydet");
        panel.apply.show();
    } else {
        panel.name.setText((object.text.isEmpty() ? annotation_kind_name(object.type) : object.text) +
                           " — sürükleyerek taşıyın");
        // Other annotations have no value to edit here; they can still be moved or deleted.
        panel.apply.hide();
    }
}

// The control for the field's value, filled with it.
void ModeCommands::_show_field_value(const PageObject& field) {
    SelectionPanel& panel = parts_.selection;
    const ValueControl control = value_control(field.field_kind.toStdString(), field.multi_select);
    panel.apply.setVisible(control != ValueControl::none);
    switch (control) {
    case ValueControl::none:
        break;
    case ValueControl::check:
        panel.check.show();
        panel.check.setChecked(field.checked);
        break;
    case ValueControl::choice: {
        panel.choice.clear();
        panel.choice.setEditable(field.editable);
        // This extra row shifts the options by one: options A and B sit in rows 1 and 2, but in
        // rows 0 and 1 for a radio group. Code that reads the box must go by the item data, not by
        // the row number.
        if (field.field_kind != "radio")
            panel.choice.addItem(QString(), QString());  // nothing chosen
        // The label is what the user sees and the item data is the value written back; an option
        // without a label shows its value.
        for (int i = 0; i < field.options.size(); ++i)
            panel.choice.addItem(field.labels.value(i, field.options[i]), field.options[i]);
        const QString value = field.values.value(0);
        const int at = panel.choice.findData(value);
        // A value that is no option can still be typed text, which an editable box shows as it is.
        // A fixed box cannot show it and is left with no current row.
        if (at >= 0)
            panel.choice.setCurrentIndex(at);
        else if (field.editable)
            panel.choice.setEditText(value);
        else
            panel.choice.setCurrentIndex(-1);
        panel.choice.show();
        break;
    }
    case ValueControl::choices:
        panel.list.clear();
        for (int i = 0; i < field.options.size(); ++i) {
            // Giving the list as parent adds the item and hands over its ownership; the clear()
            // above deletes the items of the previous field.
            auto* item = new QListWidgetItem(field.labels.value(i, field.options[i]), &panel.list);
            item->setData(Qt::UserRole, field.options[i]);
            item->setSelected(field.values.contains(field.options[i]));
        }
        panel.list.show();
        break;
    case ValueControl::text:
        panel.value.show();
        panel.value.setText(field.text);
        break;
    }
}

// A click on a radio button chooses it (and shows its group); on any other field it shows it.
void ModeCommands::_click_widget(Point point, const PageObject& widget) {
    const int page = controller().view().page_index;
    // A radio button that is already chosen, or has no on state to choose, is just shown, so
    // clicking it again runs no operation.
    if (widget.field_kind != "radio" || widget.on_state.isEmpty() || widget.values.value(0) == widget.on_state) {
        _show_object(widget);
        return;
    }
    if (!run_fill("Seçenek işaretlendi", set_field_flag(page, widget.xref, true)))
        return;
    // Looked up again because the widget passed in still carries the values from before the fill;
    // showing that one would display the old choice.
    if (auto chosen = widget_at(controller(), page, point))
        _show_object(*chosen);
}

void ModeCommands::clear_selection() {
    controller().view().selection.reset();
    parts_.viewer.canvas()->set_selection_outline(std::nullopt);
    parts_.selection.box.hide();
}

void ModeCommands::apply_form() {
    // A copy, so the page and number used below stay the same even if running the operation
    // changes the view's selection.
    const std::optional<Selection> selected = controller().view().selection;
    if (!selected)
        return;
    if (selected->kind == "annot") {
        const QString text = parts_.selection.value.text().trimmed();
        if (text.isEmpty())
            return;
        // The box is rewritten with its present size and colour, since the panel offers no control
        // for them. If its look cannot be read, nothing is changed.
        const auto look = text_box_look(controller(), selected->page, selected->xref);
        if (look)
            run_op("Yazı güncellendi", update_text_box(selected->page, selected->xref, text, look->size, look->color));
        return;
    }
    SelectionPanel& panel = parts_.selection;
    Operation set;
    switch (value_control(selected->field_kind, selected->multi_select)) {
    case ValueControl::none:
        return;
    case ValueControl::check:
        set = set_field_flag(selected->page, selected->xref, panel.check.isChecked());
        break;
    case ValueControl::choice: {
        // An option by its value; typed text in an editable combo box as it stands.
        const int at = panel.choice.currentIndex();
        // While the user types, an editable combo box can keep its last row current, so the index
        // alone is not enough. With row 2 showing "B" and the text edited to "Bx", the index is
        // still 2 but the texts differ, and "Bx" is written.
        const bool typed =
            panel.choice.isEditable() && (at < 0 || panel.choice.currentText() != panel.choice.itemText(at));
        set = set_field_text(selected->page, selected->xref,
                             typed ? panel.choice.currentText() : panel.choice.itemData(at).toString());
        break;
    }
    case ValueControl::choices: {
        // The values follow the order of the list, not the order of selection; with nothing
        // selected an empty list is set.
        QStringList values;
        for (int i = 0; i < panel.list.count(); ++i)
            if (panel.list.item(i)->isSelected())
                values << panel.list.item(i)->data(Qt::UserRole).toString();
        set = set_field_choices(selected->page, selected->xref, values);
        break;
    }
    case ValueControl::text:
        set = set_field_text(selected->page, selected->xref, panel.value.text());
        break;
    }
    run_fill("Form alanı güncellendi", set);
}

void ModeCommands::delete_selection() {
    const std::optional<Selection> selected = controller().view().selection;
    // The page comes from the selection, not from the view, so the object is deleted where it was
    // shown.
    if (selected)
        run_op("Seçim silindi", delete_object(QString::fromStdString(selected->kind), selected->page, selected->xref));
}

}  // namespace velumo::app
