/*
 * Makes three images with MuPDF and registers them in a page's resources. Two are built as MuPDF
 * images and turned into PDF objects by pdf_add_image; the stencil is written directly as a stream
 * with its dictionary. The holders own what is created here, and the PDF dictionaries take
 * references of their own, so the images outlive the holders.
 */
#include "test_images.h"

#include "mupdf/guard.h"

namespace velumo::test {

namespace {

// Makes a 40 × 20 pixmap without alpha, each component set to value. A new pixmap's samples are
// not initialised, so the clearing step is needed even for 0.
mu::PixmapHolder filled_pixmap(bool gray, int value) {
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap(ctx, gray ? fz_device_gray(ctx) : fz_device_rgb(ctx), 40, 20, nullptr, 0);
    }));
    mu::call([&](fz_context* ctx) noexcept { fz_clear_pixmap_with_value(ctx, pixmap.get(), value); });
    return pixmap;
}

mu::ImageHolder red_jpeg() {
    auto pixmap = filled_pixmap(false, 0);
    fz_pixmap* pix = pixmap.get();
    mu::call([&](fz_context* ctx) noexcept {
        unsigned char* s = fz_pixmap_samples(ctx, pix);
        // RGB without alpha takes 3 bytes a pixel and 120 a row with no padding, so one index runs
        // over all 800 pixels: i = 41 is the second pixel of the second row, at byte 123. The
        // other components stay 0, which leaves pure red.
        for (int i = 0; i < 40 * 20; ++i)
            s[3 * i] = 255;
    });
    // Encoding into a buffer first lets the image keep its JPEG data, which pdf_add_image then
    // stores as it is; an image made from the pixmap would lose that form.
    auto jpeg = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_pixmap_as_jpeg(ctx, pix, fz_default_color_params, 90, 0);
    }));
    return mu::ImageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_image_from_buffer(ctx, jpeg.get()); }));
}

mu::ImageHolder hidden_black() {
    auto colour = filled_pixmap(false, 0);
    // Used as a soft mask, where 0 is fully transparent and 255 would be opaque.
    auto alpha = filled_pixmap(true, 0);
    auto mask = mu::ImageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_image_from_pixmap(ctx, alpha.get(), nullptr); }));
    return mu::ImageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_image_from_pixmap(ctx, colour.get(), mask.get()); }));
}

mu::ObjHolder stencil(pdf_document* d) {
    // One bit a pixel makes each row of 8 pixels one byte, so 8 rows take 8 bytes.
    static const unsigned char kPaintEverywhere[8] = {};  // 0 paints, with the default decode
    auto data = mu::BufferHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_buffer_from_copied_data(ctx, kPaintEverywhere, 8); }));
    auto dict = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, d, 6); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* o = dict.get();
        pdf_dict_put(ctx, o, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, o, PDF_NAME(Subtype), PDF_NAME(Image));
        pdf_dict_put_int(ctx, o, PDF_NAME(Width), 8);
        pdf_dict_put_int(ctx, o, PDF_NAME(Height), 8);
        pdf_dict_put_int(ctx, o, PDF_NAME(BitsPerComponent), 1);
        pdf_dict_put_bool(ctx, o, PDF_NAME(ImageMask), 1);
    });
    // The last argument, 0, says the data is not compressed, in keeping with a dictionary that
    // names no filter.
    return mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_stream(ctx, d, data.get(), dict.get(), 0); }));
}

}  // namespace

// page_index counts from 0. The page must have a /Resources dictionary of its own, as the pages of
// make_document do, since an inherited one is not looked up.
void add_test_images(mu::Document& doc, int page_index) {
    pdf_document* d = doc.pdf();
    auto jpeg = red_jpeg();
    auto masked = hidden_black();
    auto im1 =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_image(ctx, d, jpeg.get()); }));
    auto im2 =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_image(ctx, d, masked.get()); }));
    auto im3 = stencil(d);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* page = pdf_lookup_page_obj(ctx, d, page_index);
        pdf_obj* resources = pdf_dict_get(ctx, page, PDF_NAME(Resources));
        // Puts in a new dictionary, so XObject entries the page had before are replaced rather
        // than added to.
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 3);
        pdf_dict_puts(ctx, xobjects, "Im1", im1.get());
        pdf_dict_puts(ctx, xobjects, "Im2", im2.get());
        pdf_dict_puts(ctx, xobjects, "Im3", im3.get());
    });
}

}  // namespace velumo::test
