#pragma once
// Operations that add, change, move and delete the objects on one page (annotations, form fields,
// text), for run_op. Pages count from 0; points and rectangles are page space.

#include <QString>
#include <QStringList>

#include <vector>

#include "controller/document_controller.h"
#include "core/geometry.h"
#include "session/tab_view.h"

namespace velumo::app {

// kind "annot" or "widget", as PageObject and Selection name them.
Operation move_object(QString kind, int page, int xref, double dx, double dy);
Operation delete_object(QString kind, int page, int xref);

Operation add_note(int page, Point point, QString text);
// kind "highlight", "underline" or "strike": the whole words under the rectangle.
Operation mark_words(int page, Rect rect, QString kind);
Operation add_rect(int page, Rect rect);
Operation add_ink(int page, std::vector<Point> points);
// Text, image pixels and drawings inside the rectangle are removed.
Operation redact(int page, Rect rect);
Operation add_text_box(int page, Rect rect, QString text, double size, Rgb color);
Operation update_text_box(int page, int xref, QString text, double size, Rgb color);
Operation place_image_file(int page, Rect rect, QString path);
Operation add_text_field(int page, Rect rect, QString name);
Operation add_checkbox(int page, Point point, QString name);
// A radio group with a button per option, the first at the point; a combo box over the rectangle.
Operation add_radio_group(int page, Point point, QString name, QStringList options);
Operation add_combo_box(int page, Rect rect, QString name, QStringList options);
// The value of the field whose widget xref is: a check box's state or a radio button chosen
// (true), a text or an option, the options of a multiple-choice list. Each fails with "Form alanı
// bulunamadı." when the widget is gone, and with the field's own refusal (read-only...).
Operation set_field_flag(int page, int xref, bool on);
Operation set_field_text(int page, int xref, QString text);
Operation set_field_choices(int page, int xref, QStringList values);
// The paragraph of the line edit rewritten; returns "ok", "squeezed" or "overflow".
Operation replace_paragraph(LineEdit edit, QString text);

}  // namespace velumo::app
