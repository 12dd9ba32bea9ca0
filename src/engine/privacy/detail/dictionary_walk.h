#pragma once
// Walking every dictionary of a document, for the sweeps that look for keys wherever they are.

#include <mupdf/pdf.h>

#include "mupdf/error.h"
#include "mupdf/guard.h"

namespace velumo::engine {

// Visits `obj` and the dictionaries held directly inside it, depth first. visit(ctx, dict) may
// delete keys of the dictionary it is given and returns what it counted.
template <class Visit>
int visit_direct(fz_context* ctx, pdf_obj* obj, Visit& visit, int depth) {
    if (depth > 32)
        return 0;
    int count = 0;
    if (pdf_is_dict(ctx, obj)) {
        count += visit(ctx, obj);
        for (int i = 0; i < pdf_dict_len(ctx, obj); ++i)
            if (pdf_obj* value = pdf_dict_get_val(ctx, obj, i); !pdf_is_indirect(ctx, value))
                count += visit_direct(ctx, value, visit, depth + 1);
    } else if (pdf_is_array(ctx, obj)) {
        for (int i = 0; i < pdf_array_len(ctx, obj); ++i)
            if (pdf_obj* value = pdf_array_get(ctx, obj, i); !pdf_is_indirect(ctx, value))
                count += visit_direct(ctx, value, visit, depth + 1);
    }
    return count;
}

// Every dictionary of the document once: each object's own, and the ones held directly inside
// it (an annotation's action, an outline item's). Objects MuPDF cannot read are passed over.
template <class Visit>
int for_each_dictionary(pdf_document* doc, Visit visit) {
    int count = 0;
    const int objects = mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
    for (int num = 1; num < objects; ++num) {
        try {
            count += mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* obj = pdf_load_object(ctx, doc, num);
                const int found = visit_direct(ctx, obj, visit, 0);
                pdf_drop_obj(ctx, obj);
                return found;
            });
        } catch (const mu::Error& error) {
            if (error.code() == FZ_ERROR_SYSTEM)
                throw;
        }
    }
    return count;
}

}  // namespace velumo::engine
