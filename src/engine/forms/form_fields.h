#pragma once
// The fields of a document's form as a user sees them: one record per field (a radio group with
// its buttons is one field), found through the form's field tree. Read-only.

#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

enum class FieldKind { text, checkbox, radio, combo, list, button, signature };

// "text", "checkbox", "radio", "combo", "list", "button", "signature".
const char* kind_name(FieldKind kind);

struct FieldWidget {
    int xref = 0;
    int page = -1;         // from 0; -1 when no page lists it
    Rect rect;             // page space
    std::string on_state;  // a check box's or radio button's state other than Off; empty otherwise
};

struct FormField {
    std::string name;  // the full name ("kisi.ad"); empty when the field has none
    FieldKind kind = FieldKind::text;
    int xref = 0;  // the field's own object (the widget's, when the two are one)
    // Text: the text; check box and radio group: the state that is on, or "Off"; combo box and
    // single-choice list: the chosen export value, empty for none. A multiple-choice list's values
    // are in `values` (which holds the single value too).
    std::string value;
    std::vector<std::string> values;
    // What the field takes: the export values of a choice field, the on states of a group's
    // buttons; `labels` says what each shows (a choice's display text, a button's /Opt text), the
    // value itself when there is nothing else.
    std::vector<std::string> options;
    std::vector<std::string> labels;
    bool read_only = false;
    bool required = false;
    bool editable = false;      // a combo box that takes a typed value
    bool multi_select = false;  // a list that takes several values
    std::vector<FieldWidget> widgets;
};

// Every field of the document's form, in the form's order. A field tree that loops or nests
// deeper than any real form is read no further. Throws mu::Error.
std::vector<FormField> form_fields(const mu::Document& doc);

// The field that `widget` (a widget annotation on one of the document's pages) shows. Throws
// mu::Error.
FormField field_of_widget(pdf_annot* widget);
// The field the widget xref of page `page` (counted from 0) shows. Fails with "Form alanı
// bulunamadı." when the page has no such widget.
FormField field_of_widget(const mu::Document& doc, int page, int xref);

// The field with this full name; nothing when the form has none.
std::optional<FormField> field_named(const mu::Document& doc, const std::string& name);

}  // namespace velumo::engine
