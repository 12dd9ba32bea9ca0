#pragma once
// The operations' internal steps: loading the page an operation works on.

#include <utility>

#include "mupdf/document.h"
#include "mupdf/holders.h"
#include "operations/object_place.h"

namespace velumo::ops {

// The place of `annot` on the loaded page `index`. Throws mu::Error when the page does not list it.
ObjectPlace _place_of(pdf_page* page, int index, pdf_annot* annot);
// The place of the annotation with object number `xref` on page `index`. Throws mu::Error when the
// page does not list it.
ObjectPlace _place_of(const mu::Document& doc, int index, int xref);

// Runs change(page) on page `index` of the document and returns its result.
template <class F>
decltype(auto) _on_page(mu::Document& doc, int index, F&& change) {
    mu::PageHolder page = doc.load_page(index);
    return std::forward<F>(change)(page.get());
}

// Runs make(page), which returns the annotation it made on page `index`, and returns its place.
template <class F>
ObjectPlace _made_on_page(mu::Document& doc, int index, F&& make) {
    mu::PageHolder page = doc.load_page(index);
    const mu::AnnotHolder made = std::forward<F>(make)(page.get());
    return _place_of(page.get(), index, made.get());
}

}  // namespace velumo::ops
