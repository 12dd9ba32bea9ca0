/*
 * The two functions are halves of a round trip: _place_of turns an object number in the open
 * document into an index in the page's /Annots, and object_number_in reads the number at that
 * index from the saved bytes.
 */
#include "object_place.h"

#include "detail/page_steps.h"
#include "engine/document/protection.h"
#include "mupdf/error.h"
#include "mupdf/guard.h"

namespace velumo::ops {

ObjectPlace _place_of(const mu::Document& doc, int index, int xref) {
    pdf_document* d = doc.pdf();
    const int position = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, index), PDF_NAME(Annots));
        const int n = pdf_array_len(ctx, annots);
        for (int i = 0; i < n; ++i)
            if (pdf_to_num(ctx, pdf_array_get(ctx, annots, i)) == xref)
                return i;
        return -1;
    });
    // Thrown outside the lambda, which is noexcept: an exception leaving it would end the program.
    if (position < 0)
        throw mu::Error("annotation not listed on its page", 0);
    return {index, position};
}

int object_number_in(const mu::Bytes& written, const std::string& password, const ObjectPlace& place) {
    mu::Document doc = mu::Document::open_bytes(written);
    if (doc.needs_password())
        engine::unlock(doc, password);
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, place.page), PDF_NAME(Annots));
        // A position past the end gives 0: MuPDF's array lookup yields null there, and null has
        // number 0.
        return pdf_to_num(ctx, pdf_array_get(ctx, annots, place.position));
    });
}

}  // namespace velumo::ops
