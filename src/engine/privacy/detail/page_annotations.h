#pragma once
// Taking annotations off pages, for the sweeps.

#include <mupdf/pdf.h>

#include "mupdf/document.h"
#include "mupdf/guard.h"

namespace velumo::engine {

// The annotations of every page that pick(ctx, annotation dictionary) accepts: counted, and with
// remove taken out of the page's /Annots together with their pop-ups. Done on the array itself:
// MuPDF's own deletion misses annotations written inline.
template <class Pick>
int sweep_page_annotations(const mu::Document& doc, bool remove, Pick pick) {
    int count = 0;
    for (int index = 0; index < doc.page_count(); ++index) {
        mu::PageHolder page = doc.load_page(index);
        pdf_page* p = page.get();
        count += mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* annots = pdf_dict_get(ctx, p->obj, PDF_NAME(Annots));
            int found = 0;
            for (int i = pdf_array_len(ctx, annots) - 1; i >= 0; --i) {
                pdf_obj* annot = pdf_array_get(ctx, annots, i);
                if (!pick(ctx, annot))
                    continue;
                ++found;
                if (!remove)
                    continue;
                const int popup = pdf_to_num(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Popup)));
                pdf_array_delete(ctx, annots, i);
                for (int j = pdf_array_len(ctx, annots) - 1; popup > 0 && j >= 0; --j)
                    if (pdf_to_num(ctx, pdf_array_get(ctx, annots, j)) == popup) {
                        pdf_array_delete(ctx, annots, j);
                        if (j < i)
                            --i;
                    }
            }
            return found;
        });
    }
    return count;
}

}  // namespace velumo::engine
