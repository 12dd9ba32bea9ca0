#pragma once
// Operations that add, change, move and delete the objects on one page (annotations, form fields,
// text), for run_op. Pages count from 0; points and rectangles are page space.

#include <QString>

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
// A text field's text, or a check box's state; fails with "Form alanı bulunamadı." when gone.
Operation set_field_value(int page, int xref, bool is_checkbox, bool checked, QString text);
// The paragraph of the line edit rewritten; returns "ok", "squeezed" or "overflow".
Operation replace_paragraph(LineEdit edit, QString text);

}  // namespace velumo::app
