#include "unreadable_objects.h"

#include <mupdf/pdf.h>

#include "error.h"
#include "guard.h"

namespace velumo::mu {

namespace {

bool readable(pdf_document* doc, int num) {
    try {
        call([&](fz_context* ctx) noexcept {
            const char type = pdf_get_xref_entry_no_null(ctx, doc, num)->type;
            if (type == 'n' || type == 'o')
                pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
        });
        return true;
    } catch (const Error& error) {
        if (error.code() == FZ_ERROR_SYSTEM)
            throw;
        return false;
    }
}

std::unordered_set<int> null_pass(pdf_document* doc) {
    std::unordered_set<int> nulled;
    // Reading a broken object can make MuPDF rebuild the cross-reference table: its length is
    // read again on every step.
    for (int num = 1; num < call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); }); ++num) {
        // An object stream that breaks after filling in the object fails its first reading only:
        // the document reads the object from then on, and so is it written.
        if (readable(doc, num) || readable(doc, num))
            continue;
        call([&](fz_context* ctx) noexcept { pdf_update_object(ctx, doc, num, PDF_NULL); });
        nulled.insert(num);
    }
    return nulled;
}

}  // namespace

std::unordered_set<int> null_unreadable_objects(pdf_document* doc) {
    const auto repaired = [&] {
        return call([&](fz_context* ctx) noexcept { return pdf_was_repaired(ctx, doc); }) != 0;
    };
    const bool repaired_before = repaired();
    std::unordered_set<int> nulled = null_pass(doc);
    // A broken object can make MuPDF rebuild the cross-reference table halfway through, dropping
    // what was read and made null before it: the rebuilt table is read again.
    if (!repaired_before && repaired())
        nulled = null_pass(doc);
    return nulled;
}

}  // namespace velumo::mu
