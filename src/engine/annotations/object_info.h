#pragma once
// What the selection box shows of an annotation or a form field: plain values read once.

#include <optional>
#include <string>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

struct AnnotInfo {
    int xref = 0;
    Rect rect;         // page space
    std::string type;  // the subtype name: FreeText, Highlight, Ink, Stamp...
    std::string contents;
};

struct WidgetInfo {
    int xref = 0;
    Rect rect;          // page space
    std::string name;   // the field's full name; empty when it has none
    std::string value;  // the field's value as text ("Off" or an on-state for a check box)
    bool is_checkbox = false;
};

// Both throw mu::Error when MuPDF cannot read the object.
AnnotInfo annot_info(pdf_annot* annot);
WidgetInfo widget_info(pdf_annot* widget);

// The topmost annotation (widgets excluded) or form-field widget holding the point on page `page`
// (counted from 0), as annot_at and widget_at find it; nothing when none does. Throw mu::Error.
std::optional<AnnotInfo> annot_info_at(const mu::Document& doc, int page, Point point);
std::optional<WidgetInfo> widget_info_at(const mu::Document& doc, int page, Point point);

}  // namespace velumo::engine
