#include "unreadable_objects.h"

#include <mupdf/pdf.h>

#include "error.h"
#include "guard.h"

namespace velumo::mu {

int null_unreadable_objects(pdf_document* doc) {
    int nulled = 0;
    // Reading a broken object can make MuPDF rebuild the cross-reference table: its length is
    // read again on every step.
    for (int num = 1; num < call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); }); ++num) {
        try {
            call([&](fz_context* ctx) noexcept {
                const char type = pdf_get_xref_entry_no_null(ctx, doc, num)->type;
                if (type == 'n' || type == 'o')
                    pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
            });
        } catch (const Error& error) {
            if (error.code() == FZ_ERROR_SYSTEM)
                throw;
            call([&](fz_context* ctx) noexcept { pdf_update_object(ctx, doc, num, PDF_NULL); });
            ++nulled;
        }
    }
    return nulled;
}

}  // namespace velumo::mu
