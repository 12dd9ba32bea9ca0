#include "page_objects.h"

#include "mupdf/guard.h"

namespace velumo::engine {

std::vector<mu::ObjHolder> page_objects(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    const int count = doc.page_count();
    std::vector<mu::ObjHolder> pages;
    pages.reserve(static_cast<std::size_t>(count));
    // Nothing changes in between: MuPDF builds its page map once, and each lookup reads from it.
    for (int index = 0; index < count; ++index)
        pages.push_back(mu::ObjHolder::keep(
            mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, d, index); })));
    return pages;
}

}  // namespace velumo::engine
