#pragma once
// What a page holds at a point or under an object number, read as plain records: for the
// window's selection and the text boxes it edits, and velumo-cli's listings. Pages count from 0;
// points and rectangles are page space.

#include <optional>
#include <vector>

#include "core/geometry.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/annotations/object_info.h"
#include "engine/forms/form_fields.h"
#include "engine/text/text_extraction.h"
#include "mupdf/document.h"

namespace velumo::ops {

// The topmost annotation holding the point, form fields left out.
std::optional<engine::AnnotInfo> annot_at(const mu::Document& doc, int page, Point point);

// A form field's widget and the field it shows.
struct WidgetFacts {
    engine::WidgetInfo widget;
    engine::FormField field;
};
// The topmost form field widget holding the point.
std::optional<WidgetFacts> widget_at(const mu::Document& doc, int page, Point point);

// The size and colour the text box `xref` stores; nothing when the page has no such annotation.
std::optional<engine::TextBoxStyle> text_box_style(const mu::Document& doc, int page, int xref);

// The page's words, or those overlapping the rectangle.
std::vector<engine::PageWord> words(const mu::Document& doc, int page, const std::optional<Rect>& within);

}  // namespace velumo::ops
