#pragma once
// The steps of making new documents, shared by the files that make them; no other folder uses them.

#include "mupdf/document.h"

namespace velumo::engine {

inline constexpr fz_rect _kA4Portrait = {0, 0, 595, 842};

// Title as given, Creator and Producer "Velumo Pro".
void _set_document_info(mu::Document& doc, const char* title);
// Appends a page with the given media box, resources and content stream.
void _append_page(mu::Document& doc, fz_rect media, pdf_obj* resources, fz_buffer* contents);

}  // namespace velumo::engine
