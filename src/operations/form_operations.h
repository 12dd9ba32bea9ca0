#pragma once
// The form fields of one page, for the window and velumo-cli alike: making, filling, moving and
// deleting them. Pages count from 0; points and rectangles are page space. A field made without a
// name gets one of its own kind that the form does not use yet ("alan1", "onay2"...).

#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "engine/forms/forms.h"
#include "mupdf/document.h"
#include "operations/object_place.h"

namespace velumo::ops {

ObjectPlace add_text_field(mu::Document& doc, int page, const Rect& rect, const std::optional<std::string>& name);
ObjectPlace add_checkbox(mu::Document& doc, int page, Point point, const std::optional<std::string>& name);
// A radio group with a button per option, the first at the point; a combo box over the rectangle.
ObjectPlace add_radio_group(mu::Document& doc, int page, Point point, const std::optional<std::string>& name,
                            const std::vector<std::string>& options);
ObjectPlace add_combo_box(mu::Document& doc, int page, const Rect& rect, const std::optional<std::string>& name,
                          const std::vector<std::string>& options);

// The value of the field whose widget `xref` is: a check box's state or a radio button chosen
// (true), a text or an option, the options of a multiple-choice list. Fails with "Form alanı
// bulunamadı." when the widget is gone, and with the field's own refusal (read-only...).
void set_field(mu::Document& doc, int page, int xref, const engine::WidgetValue& value);
// The same from a value typed as text: its `lines` for a multiple-choice list, `text` itself for
// any other field.
void set_field_from_text(mu::Document& doc, int page, int xref, const std::string& text,
                         const std::vector<std::string>& lines);
// The same for the field named `name` ("kisi.ad"): fails with "Bu adda form alanı yok: {name}" when
// the form has none.
void set_named_field_from_text(mu::Document& doc, const std::string& name, const std::string& text,
                               const std::vector<std::string>& lines);

void move_field(mu::Document& doc, int page, int xref, double dx, double dy);
void delete_field(mu::Document& doc, int page, int xref);

}  // namespace velumo::ops
