/*
 * Collects appearance streams by walking /Annots, then each annotation's /AP and its three kinds
 * of entry. The pointers are not kept alive here, and a stream shared by several annotations is
 * listed once for each use.
 */
#include "appearance_streams.h"

namespace velumo::engine {

std::vector<pdf_obj*> appearance_streams(pdf_obj* page) {
    std::vector<pdf_obj*> streams;
    const int annots = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_array_len(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots))); });
    for (int i = 0; i < annots; ++i) {
        for (pdf_obj* kind : {PDF_NAME(N), PDF_NAME(R), PDF_NAME(D)}) {
            pdf_obj* entry = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* annot = pdf_array_get(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots)), i);
                return pdf_dict_get(ctx, pdf_dict_get(ctx, annot, PDF_NAME(AP)), kind);
            });
            // Tested before counting states, because a stream also has a dictionary whose entries
            // would be counted.
            if (mu::call([&](fz_context* ctx) noexcept { return pdf_is_stream(ctx, entry); })) {
                streams.push_back(entry);
                continue;
            }
            // Zero when the entry is missing. A checkbox with /Yes and /Off streams gives two.
            const int states = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, entry); });
            for (int s = 0; s < states; ++s) {
                pdf_obj* state = mu::call([&](fz_context* ctx) noexcept {
                    pdf_obj* value = pdf_dict_get_val(ctx, entry, s);
                    return pdf_is_stream(ctx, value) ? value : nullptr;
                });
                if (state)
                    streams.push_back(state);
            }
        }
    }
    return streams;
}

}  // namespace velumo::engine
