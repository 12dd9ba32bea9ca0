#include "pages.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/base/page_ranges.h"
#include "engine/base/rotation.h"
#include "mupdf/guard.h"
#include "page_copy.h"
#include "page_labels.h"
#include "page_rearrange.h"
#include "page_removal.h"

namespace velumo::engine {

namespace {

void require_page(const mu::Document& doc, int index) {
    if (index < 0 || index >= doc.page_count())
        throw missing_page(std::to_string(static_cast<long long>(index) + 1));
}

pdf_obj* page_object(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, d, index); });
}

}  // namespace

void rotate_pages(mu::Document& doc, const std::vector<int>& indexes, int delta) {
    if (delta % 90 != 0)
        throw Failure("Döndürme açısı 90 derecenin katı olmalı.");
    for (int index : indexes)
        require_page(doc, index);
    for (int index : indexes) {
        pdf_obj* page = page_object(doc, index);
        mu::call([&](fz_context* ctx) noexcept {
            // Inherited and odd /Rotate values count as the quarter turn MuPDF shows.
            int current = quarter_turn(pdf_dict_get_inheritable_int(ctx, page, PDF_NAME(Rotate)));
            pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), quarter_turn(current + delta % 360));
        });
    }
}

void delete_pages(mu::Document& doc, const std::vector<int>& indexes) {
    for (int index : indexes)
        require_page(doc, index);
    const std::set<int> doomed(indexes.begin(), indexes.end());
    const int count = doc.page_count();
    if (doomed.empty())
        return;
    if (static_cast<int>(doomed.size()) >= count)
        throw Failure("Belgede en az bir sayfa kalmalı.");
    std::vector<int> kept;
    for (int i = 0; i < count; ++i)
        if (!doomed.count(i))
            kept.push_back(i);
    pdf_document* d = doc.pdf();
    const auto labels = page_labels(d);
    const RemovedPages removed = removed_pages(d, doomed);
    auto catalog = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return pdf_copy_dict(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)));
    }));
    // The pages go the way extracting keeps pages, so that nothing of them (their content, field
    // values, bookmarks, structure) stays reachable and a save drops it.
    rearrange_pages(doc, kept);
    tidy_after_removal(d, catalog.get(), removed);
    relabel_pages(d, labels, kept);
}

namespace {

// The page sequence with a page inserted at `at`: `source` for a copy, -1 for a new page.
std::vector<int> with_page_at(int count, int at, int source) {
    std::vector<int> sources;
    sources.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        if (i == at)
            sources.push_back(source);
        sources.push_back(i);
    }
    if (at >= count)
        sources.push_back(source);
    return sources;
}

}  // namespace

void insert_blank_after(mu::Document& doc, int index) {
    require_page(doc, index);
    pdf_obj* source = page_object(doc, index);
    fz_rect media = mu::call([&](fz_context* ctx) noexcept {
        fz_rect box;
        fz_matrix ignored;
        pdf_page_obj_transform_box(ctx, source, &box, &ignored, FZ_MEDIA_BOX);
        return fz_make_rect(0, 0, box.x1 - box.x0, box.y1 - box.y0);
    });
    pdf_document* d = doc.pdf();
    const auto labels = page_labels(d);
    const int count = doc.page_count();
    auto page = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_page(ctx, d, media, 0, nullptr, nullptr); }));
    pdf_obj* p = page.get();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_insert_page(ctx, d, index + 1, p);
        // A crop box inherited from the page tree would crop the new page.
        if (pdf_dict_get_inheritable(ctx, p, PDF_NAME(CropBox)))
            pdf_dict_put_rect(ctx, p, PDF_NAME(CropBox), media);
    });
    relabel_pages(d, labels, with_page_at(count, index + 1, -1));
}

void duplicate_page(mu::Document& doc, int index) {
    require_page(doc, index);
    const auto labels = page_labels(doc.pdf());
    const int count = doc.page_count();
    copy_page(doc, index, index + 1);
    relabel_pages(doc.pdf(), labels, with_page_at(count, index + 1, index));
}

void reorder_pages(mu::Document& doc, const std::vector<int>& order) {
    const int count = doc.page_count();
    std::vector<int> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    bool complete = static_cast<int>(sorted.size()) == count;
    for (int i = 0; complete && i < count; ++i)
        complete = sorted[static_cast<std::size_t>(i)] == i;
    if (!complete)
        throw Failure("Sayfa sırası eksik.");

    // The page objects are gathered first and hung directly under the root of a flat page
    // tree, each carrying what it used to inherit; the old inner nodes fall away on saving.
    const auto labels = page_labels(doc.pdf());
    std::vector<mu::ObjHolder> pages;
    pages.reserve(order.size());
    for (int index : order)
        pages.push_back(mu::ObjHolder::keep(page_object(doc, index)));
    pdf_document* d = doc.pdf();
    auto kids = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_array(ctx, d, count); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Pages");
        for (const mu::ObjHolder& page : pages) {
            pdf_flatten_inheritable_page_items(ctx, page.get());
            pdf_array_push(ctx, kids.get(), page.get());
        }
        for (const mu::ObjHolder& page : pages)
            pdf_dict_put(ctx, page.get(), PDF_NAME(Parent), root);
        pdf_dict_put(ctx, root, PDF_NAME(Kids), kids.get());
        pdf_dict_put_int(ctx, root, PDF_NAME(Count), count);
        pdf_sync_open_pages(ctx, d);
    });
    relabel_pages(d, labels, order);
}

void crop_page(mu::Document& doc, int index, const Rect& rect) {
    require_page(doc, index);
    pdf_obj* page = page_object(doc, index);
    const Rect drawn = rect.normalized();
    struct Crop {
        fz_rect box;    // unrotated PDF space, clipped to the media box
        fz_rect shown;  // the same in page space
    };
    Crop crop = mu::call([&](fz_context* ctx) noexcept {
        fz_rect media;
        fz_matrix to_page;
        // The page transform maps PDF space to page space, whose origin is always the crop box's
        // corner; its inverse undoes the rotation, the downward y and the offset of an earlier crop.
        pdf_page_obj_transform_box(ctx, page, &media, &to_page, FZ_MEDIA_BOX);
        fz_rect r = fz_make_rect(float(drawn.x0), float(drawn.y0), float(drawn.x1), float(drawn.y1));
        fz_rect box = fz_intersect_rect(fz_transform_rect(r, fz_invert_matrix(to_page)), media);
        return Crop{box, fz_transform_rect(box, to_page)};
    });
    if (fz_is_empty_rect(crop.box) || crop.shown.x1 - crop.shown.x0 < 8 || crop.shown.y1 - crop.shown.y0 < 8)
        throw Failure("Kırpma alanı çok küçük.");
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put_rect(ctx, page, PDF_NAME(CropBox), crop.box); });
}

}  // namespace velumo::engine
