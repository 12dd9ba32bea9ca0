#include "page_rearrange.h"

#include "form_tree.h"
#include "mupdf/guard.h"

namespace velumo::engine {

void rearrange_pages(mu::Document& doc, const std::vector<int>& order) {
    pdf_document* d = doc.pdf();
    auto form = mu::ObjHolder::keep(
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm"); }));
    const int count = static_cast<int>(order.size());
    const int* pages = order.data();
    mu::call([&](fz_context* ctx) noexcept { pdf_rearrange_pages(ctx, d, count, pages); });
    if (!form)
        return;
    pdf_obj* f = form.get();
    pdf_obj* fields = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, f, PDF_NAME(Fields)); });
    const std::set<int> kept = prune_fields(fields, annotations_on_pages(d));
    mu::call([&](fz_context* ctx) noexcept {
        // The calculation order names fields; one that went must not hold on to it.
        pdf_obj* order_of_calculation = pdf_dict_get(ctx, f, PDF_NAME(CO));
        for (int i = pdf_array_len(ctx, order_of_calculation) - 1; i >= 0; --i)
            if (!kept.count(pdf_to_num(ctx, pdf_array_get(ctx, order_of_calculation, i))))
                pdf_array_delete(ctx, order_of_calculation, i);
        pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)), PDF_NAME(AcroForm), f);
    });
}

}  // namespace velumo::engine
