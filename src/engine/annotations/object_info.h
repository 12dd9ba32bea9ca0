#pragma once
// What the selection box shows of an annotation or a form field: plain values read once.

#include <string>

#include "core/geometry.h"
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

}  // namespace velumo::engine
