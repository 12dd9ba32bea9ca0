#include "annotations_stamps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "annotations_common.h"
#include "core/brand.h"
#include "core/errors.h"
#include "core/file_bytes.h"
#include "detail/annotation_steps.h"
#include "engine/images/images.h"
#include "engine/images/pdf_images.h"

namespace velumo::engine {

namespace {

const char* const NOT_EMBEDDED = "Resim eklenemedi.";
// The form XObject names its image so.
const char* const IMAGE_NAME = "Im0";

mu::BufferHolder buffer_of(std::string_view text) {
    return mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }));
}

// The image as MuPDF embeds it: an upright JPEG keeps its own data, anything else is decoded.
mu::ImageHolder image_of(const mu::Bytes& data, const images::Picture& picture) {
    return embeddable_image(picture, [&] {
        return mu::BufferHolder::adopt(mu::call(
            [&](fz_context* ctx) noexcept { return fz_new_buffer_from_copied_data(ctx, data.data(), data.size()); }));
    });
}

// "q / W 0 0 H 0 0 cm / /<name> Do / Q": the image filling a box of W x H.
std::string drawing_of_image(double w, double h) {
    return "q\n" + fixed(w, 2) + " 0 0 " + fixed(h, 2) + " 0 0 cm\n/" + IMAGE_NAME + " Do\nQ\n";
}

// Appends a page of w x h showing the image over all of it; returns the page's index.
int append_scratch_page(pdf_document* doc, fz_image* image, double w, double h) {
    auto image_ref =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_image(ctx, doc, image); }));
    auto resources =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, doc, 1); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources.get(), PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, IMAGE_NAME, image_ref.get());
    });
    auto contents = buffer_of(drawing_of_image(w, h));
    const fz_rect media{0, 0, float(w), float(h)};
    auto page = mu::ObjHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return pdf_add_page(ctx, doc, media, 0, resources.get(), contents.get()); }));
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_insert_page(ctx, doc, -1, page.get());
        return pdf_count_pages(ctx, doc) - 1;
    });
}

// The first image XObject in the page's resources, or null.
pdf_obj* first_image_of_page(pdf_document* doc, int index) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* page = pdf_lookup_page_obj(ctx, doc, index);
        pdf_obj* xobjects = pdf_dict_getp(ctx, page, "Resources/XObject");
        for (int i = 0, n = pdf_dict_len(ctx, xobjects); i < n; ++i) {
            pdf_obj* candidate = pdf_dict_get_val(ctx, xobjects, i);
            if (pdf_name_eq(ctx, pdf_dict_get(ctx, candidate, PDF_NAME(Subtype)), PDF_NAME(Image)))
                return candidate;
        }
        return static_cast<pdf_obj*>(nullptr);
    });
}

// A form XObject of w x h drawing the image; on a turned page it is turned with the page so that
// the image shows upright.
mu::ObjHolder image_form(pdf_document* doc, pdf_obj* image, double w, double h, int rotation) {
    auto dict = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, doc, 5); }));
    const fz_rect bbox{0, 0, two_decimals(w), two_decimals(h)};
    const float degrees = float(rotation);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* d = dict.get();
        pdf_dict_put(ctx, d, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, d, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_rect(ctx, d, PDF_NAME(BBox), bbox);
        if (degrees != 0)
            pdf_dict_put_matrix(ctx, d, PDF_NAME(Matrix), fz_rotate(degrees));
        pdf_obj* xobjects =
            pdf_dict_put_dict(ctx, pdf_dict_put_dict(ctx, d, PDF_NAME(Resources), 1), PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, IMAGE_NAME, image);
    });
    auto contents = buffer_of(drawing_of_image(w, h));
    return mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_stream(ctx, doc, contents.get(), dict.get(), 0); }));
}

void delete_page(pdf_document* doc, int index) {
    mu::call([&](fz_context* ctx) noexcept { pdf_delete_page(ctx, doc, index); });
}

}  // namespace

Rect _fitted_rect(const Rect& r, double width, double height) {
    if (width <= 0 || height <= 0)
        return r;
    const double scale = std::min(r.width() / width, r.height() / height);
    const double w = std::max(8.0, width * scale);
    const double h = std::max(8.0, height * scale);
    const double x0 = r.x0 + (r.width() - w) / 2;
    const double y0 = r.y0 + (r.height() - h) / 2;
    return {x0, y0, x0 + w, y0 + h};
}

int add_image_stamp(mu::Document& document, int page_index, const Rect& rect, const mu::Bytes& image) {
    mu::PageHolder held = document.load_page(page_index);
    pdf_page* page = held.get();
    images::Picture picture = images::Picture::open_bytes(image);
    const Rect fitted = _fitted_rect(clamped_to_page(page, rect), picture.width(), picture.height());
    const double w = fitted.width();
    const double h = fitted.height();
    pdf_document* doc = page->doc;

    // Embedding through a page of its own gives the image object MuPDF would make for a page.
    mu::ImageHolder decoded = image_of(image, picture);
    const int scratch = append_scratch_page(doc, decoded.get(), std::max(w, 1.0), std::max(h, 1.0));
    pdf_obj* embedded = first_image_of_page(doc, scratch);
    if (!embedded) {
        delete_page(doc, scratch);
        throw Failure(NOT_EMBEDDED);
    }
    auto form = image_form(doc, embedded, w, h, page_rotation(page));
    delete_page(doc, scratch);  // the image lives on through the form

    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page, PDF_ANNOT_STAMP); }));
    pdf_annot* a = annot.get();
    // Not one of the standard stamp names: MuPDF would otherwise draw its own stamp over the
    // image the next time the annotation is changed.
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_icon_name(ctx, a, "Image"); });
    _write_annot_rect(a, fitted);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* ap = pdf_dict_put_dict(ctx, pdf_annot_obj(ctx, a), PDF_NAME(AP), 1);
        pdf_dict_put(ctx, ap, PDF_NAME(N), form.get());
        pdf_set_annot_contents(ctx, a, brand::APP_NAME);
    });
    return xref_of(a);
}

namespace {

// The content of the image file the user chose; a failure names it as that image.
mu::Bytes image_file_bytes(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        throw Failure("Resim dosyası bulunamadı: " + path);
    try {
        return read_file(path);
    } catch (const Failure& e) {
        throw Failure("Resim dosyası okunamadı: " + path, e.what());
    }
}

}  // namespace

int place_image(mu::Document& doc, int page, const Rect& rect, const ImageSource& source) {
    if (source.kind == "file")
        return add_image_stamp(doc, page, rect, image_file_bytes(source.payload));
    return add_image_stamp(doc, page, rect, mu::Bytes(source.payload.begin(), source.payload.end()));
}

}  // namespace velumo::engine
