#pragma once
// Applying one redaction mark alone. MuPDF applies every redaction mark of a page at once, so the
// page's other marks (pending redactions someone else made) would remove what they cover too.

#include "mupdf/holders.h"

namespace velumo::engine {

enum class Spare {
    other_redactions,                // MuPDF deletes the Link and FreeText annotations it touches
    other_redactions_links_and_text  // those stay too
};

// Applies `redaction`, a Redact annotation on `page`, with `options`; MuPDF removes it. The other
// annotations that `spare` names are hidden from MuPDF while it runs and put back afterwards,
// however it ends. Throws mu::Error.
void apply_redaction(pdf_page* page, pdf_annot* redaction, const pdf_redact_options& options, Spare spare);

}  // namespace velumo::engine
