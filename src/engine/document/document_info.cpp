/*
 * Reads page sizes from the page objects, without loading the pages, and text entries through
 * MuPDF's metadata lookup. The list of geometries is built from the single-page function, and both
 * metadata functions share lookup_metadata.
 */
#include "document_info.h"

#include "engine/base/rotation.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

std::string lookup_metadata(const mu::Document& doc, const char* key) {
    fz_document* d = doc.fz();
    int needed = mu::call([&](fz_context* ctx) noexcept { return fz_lookup_metadata(ctx, d, key, nullptr, 0); });
    // The first call only measures, counting the closing zero. A missing entry gives -1 and an
    // empty one 1, so both return empty text.
    if (needed <= 1)
        return {};
    std::string value(static_cast<std::size_t>(needed), '\0');
    char* buffer = value.data();
    mu::call([&](fz_context* ctx) noexcept { fz_lookup_metadata(ctx, d, key, buffer, needed); });
    // Drops the closing zero: "abc" needs 4 bytes and is cut to 3.
    value.resize(value.find('\0'));
    return value;
}

}  // namespace

PageGeometry page_geometry(const mu::Document& doc, int page_index) {
    pdf_document* d = doc.pdf();
    struct Facts {
        fz_rect bounds;
        int rotate;
    };
    Facts facts = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* page = pdf_lookup_page_obj(ctx, d, page_index);
        fz_rect box;
        fz_matrix ctm;
        pdf_page_obj_transform(ctx, page, &box, &ctm);
        // The transform includes the rotation, so a 612 by 792 page with /Rotate 90 measures 792
        // by 612. /Rotate may be inherited from a parent node of the page tree.
        return Facts{fz_transform_rect(box, ctm), pdf_dict_get_inheritable_int(ctx, page, PDF_NAME(Rotate))};
    });
    return {facts.bounds.x1 - facts.bounds.x0, facts.bounds.y1 - facts.bounds.y0, quarter_turn(facts.rotate)};
}

std::vector<PageGeometry> page_geometry(const mu::Document& doc) {
    const int count = doc.page_count();
    std::vector<PageGeometry> pages;
    pages.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        pages.push_back(page_geometry(doc, i));
    return pages;
}

std::vector<std::pair<std::string, std::string>> metadata_dict(const mu::Document& doc) {
    static constexpr std::pair<const char*, const char*> keys[] = {
        {"format", FZ_META_FORMAT},
        {"title", FZ_META_INFO_TITLE},
        {"author", FZ_META_INFO_AUTHOR},
        {"subject", FZ_META_INFO_SUBJECT},
        {"keywords", FZ_META_INFO_KEYWORDS},
        {"creator", FZ_META_INFO_CREATOR},
        {"producer", FZ_META_INFO_PRODUCER},
        {"creationDate", FZ_META_INFO_CREATIONDATE},
        {"modDate", FZ_META_INFO_MODIFICATIONDATE},
    };
    std::vector<std::pair<std::string, std::string>> record;
    // Empty values are added too; update_metadata looks entries up by these names and relies on
    // each being present.
    for (const auto& [name, key] : keys)
        record.emplace_back(name, lookup_metadata(doc, key));
    return record;
}

std::string encryption_method(const mu::Document& doc) {
    std::string method = lookup_metadata(doc, FZ_META_ENCRYPTION);
    return method.empty() ? "None" : method;
}

}  // namespace velumo::engine
