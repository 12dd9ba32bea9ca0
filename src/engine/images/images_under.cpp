/*
 * Walks the image blocks of a page's structured text and puts the stored size of each one that
 * overlaps the area through the pixel limit, so the first one over it throws.
 */
#include "images_under.h"

#include "pixel_limit.h"

namespace velumo::engine {

void check_images_under(const mu::Document& doc, int page_index, const fz_rect& area) {
    mu::PageHolder page = doc.load_page(page_index);
    // Structured text keeps the images it meets as they are stored, with their boxes.
    auto text = mu::STextPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_options options{};
        options.flags = FZ_STEXT_PRESERVE_IMAGES;
        return fz_new_stext_page_from_page(ctx, reinterpret_cast<fz_page*>(page.get()), &options);
    }));
    for (fz_stext_block* block = text.get()->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_IMAGE || fz_is_empty_rect(fz_intersect_rect(block->bbox, area)))
            continue;
        // w and h are the image's own pixel dimensions, so a huge image drawn small is still
        // caught.
        const fz_image* image = block->u.i.image;
        images::check_pixel_count(image->w, image->h, "");
    }
}

}  // namespace velumo::engine
