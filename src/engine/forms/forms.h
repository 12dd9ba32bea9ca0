#pragma once
// AcroForm fields: single-line text fields and check boxes added, filled, moved and deleted. A
// field is a Widget annotation listed in the document's form; fields are found again by page and
// the widget's object number (xref). Rectangles are page space. Text fields are drawn in the
// program font (forms_appearance.h), so a value like "Iğdır" shows as typed in every reader.
//
// Each throws Failure with the user's message ("Türkçe yazı tipi bulunamadı." when a text field
// needs the missing program font) and mu::Error when MuPDF fails; run inside the session's mutate.

#include <string>
#include <string_view>
#include <variant>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// prefix followed by the smallest positive number that no named widget of any page uses as its
// field name (exact, case-sensitive): with alan1 and alan3 present, "alan2".
std::string unique_field_name(const mu::Document& doc, std::string_view prefix);

// A text field named name over rect: size 11, black text on white, border (0.2, 0.25, 0.35)
// of width 1. The caller has fitted rect to the page.
mu::AnnotHolder add_text_field(pdf_page* page, const Rect& rect, std::string_view name);

// A 14 x 14 pt check box named name with its top-left corner at point, pushed back onto the
// page; border (0.1, 0.1, 0.1) of width 1. Fails with "İşaretlenen alan sayfaya sığmıyor." when
// the page cannot hold it.
mu::AnnotHolder add_checkbox(pdf_page* page, Point point, std::string_view name);

// A check box takes a flag: true sets its own on-state (the state name of its appearance other
// than Off; Yes when it has none), false sets Off. Any other field takes text; the empty text
// clears it.
using WidgetValue = std::variant<bool, std::string>;
void set_widget_value(pdf_annot* widget, const WidgetValue& value);

// True when a check box's value reads as checked: anything but empty, "Off" or "off".
bool checked_value(std::string_view value);

// The widget xref of the page. Fails with "Form alanı bulunamadı." when there is none.
mu::AnnotHolder require_widget(pdf_page* page, int xref);

// Moves the field by (dx, dy), kept on the page with shift_rect. Fails with "Form alanı
// bulunamadı." when the page has no such widget.
void move_widget(pdf_page* page, int xref, double dx, double dy);
// Removes the widget from the page and from the form. Fails with "Form alanı bulunamadı.".
void delete_widget(pdf_page* page, int xref);

}  // namespace velumo::engine
