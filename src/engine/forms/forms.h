#pragma once
// AcroForm fields: text fields, check boxes, radio groups and combo boxes added; fields of every
// kind filled, moved and deleted. A field is shown by Widget annotations listed in the document's
// form; fields are found again by page and a widget's object number (xref), or by their full name
// (form_fields.h lists them). Pages count from 0; rectangles are page space; a field added is
// returned as its widget's object number. Text and choice fields are drawn in the
// program font (forms_appearance.h), so a value like "Iğdır" shows as typed in every reader.
//
// Each throws Failure with the user's message ("Türkçe yazı tipi bulunamadı." when a field needs
// the missing program font) and mu::Error when MuPDF fails; run inside the session's mutate.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// prefix followed by the smallest positive number that no named widget of any page uses as its
// field name (exact, case-sensitive): with alan1 and alan3 present, "alan2".
std::string unique_field_name(const mu::Document& doc, std::string_view prefix);

// A text field named name over rect: size 11, black text on white, border (0.2, 0.25, 0.35)
// of width 1. The caller has fitted rect to the page.
int add_text_field(mu::Document& doc, int page, const Rect& rect, std::string_view name);

// A 14 x 14 pt check box named name with its top-left corner at point, pushed back onto the
// page; border (0.1, 0.1, 0.1) of width 1. Fails with "İşaretlenen alan sayfaya sığmıyor." when
// the page cannot hold it.
int add_checkbox(mu::Document& doc, int page, Point point, std::string_view name);

// A radio group of one button per option, named name, the first button's top-left corner at
// point and the others below it, each with its option's text beside it; nothing is chosen. The
// options are the buttons' on states (the group's values); at least two, all different. Returns
// the first button. Fails with "İşaretlenen alan sayfaya sığmıyor." when the page cannot hold the
// group.
int add_radio_group(mu::Document& doc, int page, Point point, std::string_view name,
                    const std::vector<std::string>& options);

// A combo box over rect offering the options (at least one, all different), nothing chosen; its
// look is a text field's. The caller has fitted rect to the page.
int add_combo_box(mu::Document& doc, int page, const Rect& rect, std::string_view name,
                  const std::vector<std::string>& options);

// What a field is set to. A check box takes a flag (true: the widget's own on state, the state of
// its appearance other than Off, Yes when it has none; false: Off) or text (one of its buttons'
// on states, else checked unless empty, "Off" or "off"). A radio group takes the clicked button's
// state as a flag, or an option as text (its on state or the text its /Opt shows for it; "Off" or
// empty: none). A combo box or list takes an option (its export value or the text it shows; an
// editable combo box any text), a multiple-choice list a list of them; the empty text or list
// clears it. A text field takes text, within its /MaxLen.
using WidgetValue = std::variant<bool, std::string, std::vector<std::string>>;
// Sets the value of the field the widget shows, in every widget of it, and draws them again where
// the value changes their look. Fails with "Bu alan salt okunur." for a read-only field, "Bu alan
// zorunlu; boş bırakılamaz." when a required one would be left empty, for push buttons and
// signature fields, and for a value the field does not offer.
void set_widget_value(pdf_annot* widget, const WidgetValue& value);
// The same for the widget xref of the page. Fails with "Form alanı bulunamadı." when there is none.
void set_widget_value(mu::Document& doc, int page, int xref, const WidgetValue& value);
// The same for the field with this full name. Fails with "Bu adda form alanı yok: {name}".
void set_field_value(mu::Document& doc, const std::string& name, const WidgetValue& value);

// True when a check box's value reads as checked: anything but empty, "Off" or "off".
bool checked_value(std::string_view value);

// Moves the field by (dx, dy), kept on the page with shift_rect. Fails with "Form alanı
// bulunamadı." when the page has no such widget.
void move_widget(mu::Document& doc, int page, int xref, double dx, double dy);
// Removes the widget from the page and from the form. Fails with "Form alanı bulunamadı.".
void delete_widget(mu::Document& doc, int page, int xref);

}  // namespace velumo::engine
