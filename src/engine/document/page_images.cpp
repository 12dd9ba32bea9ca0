/*
 * Gathers the image objects a page can reach by walking resource dictionaries depth first.
 * page_images starts one ImageWalk at the page's own resources and then sends each appearance
 * stream through it. The walk shares one set of object numbers, so an image reached by two routes
 * is listed once.
 */
#include "page_images.h"

#include <unordered_set>

#include "appearance_streams.h"

namespace velumo::engine {

namespace {

class ImageWalk {
public:
    std::vector<mu::ObjHolder> images;

    void resources(pdf_obj* resources) {
        pdf_obj* xobjects =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, resources, PDF_NAME(XObject)); });
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, xobjects); });
        for (int i = 0; i < count; ++i) {
            struct Entry {
                pdf_obj* object;
                int num;
                int image;
                int form;
            };
            const Entry e = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* value = pdf_dict_get_val(ctx, xobjects, i);
                pdf_obj* subtype = pdf_dict_get(ctx, value, PDF_NAME(Subtype));
                return Entry{value, pdf_to_num(ctx, value), pdf_name_eq(ctx, subtype, PDF_NAME(Image)),
                             pdf_name_eq(ctx, subtype, PDF_NAME(Form))};
            });
            // A value stored directly in the dictionary has object number 0 and is passed over.
            // The number is recorded before the form is entered, so a form that names itself stops
            // at its second meeting.
            if (e.num <= 0 || !seen_.insert(e.num).second)
                continue;
            if (e.image)
                images.push_back(mu::ObjHolder::keep(e.object));
            else if (e.form)
                form(e.object);
        }
    }

    void form(pdf_obj* xobject) {
        resources(mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, xobject, PDF_NAME(Resources)); }));
    }

private:
    std::unordered_set<int> seen_;  // images and forms, so that a form that draws itself ends
};

}  // namespace

std::vector<mu::ObjHolder> page_images(pdf_document* doc, int page_index) {
    pdf_obj* page = mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, doc, page_index); });
    ImageWalk walk;
    walk.resources(
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)); }));
    // An appearance is itself a form, so its resources are walked directly, without looking at its
    // subtype.
    for (pdf_obj* appearance : appearance_streams(page))
        walk.form(appearance);
    // A member of a local is not moved implicitly; without the move the whole vector would be
    // copied.
    return std::move(walk.images);
}

}  // namespace velumo::engine
