#pragma once
// The form layer's internal steps, shared by its files; no other folder uses them.

#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// A field with its widgets: its kids that carry no name of their own, or the field itself when it
// is its own widget.
struct _FieldNode {
    pdf_obj* field;
    std::vector<pdf_obj*> widgets;
};

// The fields of the form that have widgets, in the form's order, found without recursion; a tree
// that leads back into itself or nests deeper than any real form is read no further. Borrowed.
std::vector<_FieldNode> _terminal_fields(pdf_document* doc);

// The field whose value a widget shows: the widget itself when it carries a name, else the
// nearest named parent.
pdf_obj* _field_of(pdf_obj* widget);

// The widgets of a field, as _FieldNode has them.
std::vector<pdf_obj*> _widgets_of(pdf_obj* field);

// How a new field looks and what it is.
struct _FieldSpec {
    pdf_obj* type;  // PDF_NAME(Tx), PDF_NAME(Btn) or PDF_NAME(Ch)
    std::string default_appearance;
    Rgb border;
    bool white_fill;
};

// A widget over rect (fitted to the page) that is a field of its own named `name`, listed in the
// form's /Fields.
mu::AnnotHolder _new_field(pdf_page* page, const Rect& rect, std::string_view name, const _FieldSpec& field);

// The widget xref of the page. Fails with "Form alanı bulunamadı." when there is none.
mu::AnnotHolder _require_widget(pdf_page* page, int xref);

// Readers that draw check boxes and radio buttons themselves (poppler, when the form asks for new
// appearances) look the mark's font up in the form's resources: ZapfDingbats as /ZaDb.
void _list_symbol_font(pdf_document* doc);

// The appearance string of a field set in the program font's appearance copy at `size` in black.
std::string _program_font_appearance(pdf_document* doc, double size);

}  // namespace velumo::engine
