#pragma once
// The operations' internal steps: finding where an annotation sits, loading the page an operation
// works on.

#include <utility>

#include "mupdf/document.h"
#include "mupdf/holders.h"
#include "operations/object_place.h"

namespace velumo::ops {

// The place of the annotation with object number `xref` on page `index`. Throws mu::Error when the
// page does not list it.
ObjectPlace _place_of(const mu::Document& doc, int index, int xref);

// Runs change(page) on page `index` of the document and returns its result.
template <class F>
decltype(auto) _on_page(mu::Document& doc, int index, F&& change) {
    mu::PageHolder page = doc.load_page(index);
    return std::forward<F>(change)(page.get());
}

}  // namespace velumo::ops
