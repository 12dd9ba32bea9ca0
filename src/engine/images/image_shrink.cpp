#include "image_shrink.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "images.h"
#include "mupdf/context.h"

namespace velumo::engine {

namespace {

// What the image's dictionary says, read before anything is decoded.
struct Facts {
    int is_image;
    int stencil;        // /ImageMask true
    int bits;           // /BitsPerComponent; 0 when absent (JPEG 2000)
    int bilevel_codec;  // JBIG2 or CCITT fax data
    int jpx;            // JPEG 2000 data
    int color_key;      // /Mask is an array of colour ranges
    int smask;          // object number of /SMask, 0 when none
};

int has_filter(fz_context* ctx, pdf_obj* filter, pdf_obj* name) {
    if (pdf_name_eq(ctx, filter, name))
        return 1;
    for (int i = 0, n = pdf_array_len(ctx, filter); i < n; ++i)
        if (pdf_name_eq(ctx, pdf_array_get(ctx, filter, i), name))
            return 1;
    return 0;
}

Facts facts_of(pdf_obj* image) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* filter = pdf_dict_get(ctx, image, PDF_NAME(Filter));
        pdf_obj* smask = pdf_dict_get(ctx, image, PDF_NAME(SMask));
        return Facts{
            pdf_is_stream(ctx, image) && pdf_name_eq(ctx, pdf_dict_get(ctx, image, PDF_NAME(Subtype)), PDF_NAME(Image)),
            pdf_dict_get_bool(ctx, image, PDF_NAME(ImageMask)),
            pdf_dict_get_int(ctx, image, PDF_NAME(BitsPerComponent)),
            has_filter(ctx, filter, PDF_NAME(JBIG2Decode)) || has_filter(ctx, filter, PDF_NAME(CCITTFaxDecode)),
            has_filter(ctx, filter, PDF_NAME(JPXDecode)),
            pdf_is_array(ctx, pdf_dict_get(ctx, image, PDF_NAME(Mask))),
            pdf_is_stream(ctx, smask) ? pdf_to_num(ctx, smask) : 0};
    });
}

// The bytes the stream holds in the file now (its encoded data).
std::size_t stored_size(pdf_obj* stream) {
    auto raw =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream(ctx, stream); }));
    fz_buffer* b = raw.get();
    return mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, b, nullptr); });
}

struct Size {
    int w;
    int h;
    bool operator==(const Size&) const = default;
};

Size scaled(Size size, double scale) {
    return {std::max(1, int(std::lround(size.w * scale))), std::max(1, int(std::lround(size.h * scale)))};
}

// The largest size of the same shape within max_edge × max_edge; never larger than the image.
Size fitted(Size size, int max_edge) {
    const int longest = std::max(size.w, size.h);
    return longest <= max_edge ? size : scaled(size, double(max_edge) / longest);
}

// An image this much finer than the target's ppi where it is shown largest is scaled down; one
// closer to it keeps its pixels, which scaling would only blur.
constexpr double kFinerThanWanted = 1.1;

// The size the image is re-encoded at: the target's ppi where the pages show it largest; when that
// is not known, the target's longest edge. (An A4 page at 150 ppi is 1754 pixels high: the edge
// rule would take a tenth of the resolution such a scan was made with.)
Size target_size(Size full, std::optional<double> shown_ppi, const ShrinkTarget& target) {
    if (!shown_ppi)
        return fitted(full, target.max_edge);
    return *shown_ppi > target.ppi * kFinerThanWanted ? scaled(full, target.ppi / *shown_ppi) : full;
}

// An image decoded to 8-bit samples in device gray or RGB, and its own transparency (colour key,
// JPEG 2000 alpha) as a separate band, colours no longer premultiplied.
struct Pixels {
    images::Picture colour;
    std::optional<images::Picture> alpha;
};

// Decodes the image, at a reduced resolution where the codec allows and the result stays at least
// twice `to` (a JPEG decodes faster at 1/2, 1/4, 1/8 of its size), for Lanczos to finish. Throws
// Failure for damaged data, which MuPDF decodes as best it can with a warning: another reader may
// make more of it than a re-encoded guess would keep.
Pixels decode(fz_image* image, Size full, Size to) {
    const bool reduce = to.w * 2 <= full.w && to.h * 2 <= full.h;
    mu::Context& context = mu::Context::current();
    context.take_messages();
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_matrix ctm = fz_scale(float(to.w * 2), float(to.h * 2));
        return fz_get_pixmap_from_image(ctx, image, nullptr, reduce ? &ctm : nullptr, nullptr, nullptr);
    }));
    if (!context.take_messages().empty())
        throw Failure("Resim bozuk.");
    const bool gray = mu::call([&](fz_context* ctx) noexcept {
        return fz_colorspace_is_gray(ctx, fz_pixmap_colorspace(ctx, pixmap.get())) != 0;
    });
    fz_pixmap* source = pixmap.get();
    auto device = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_colorspace* target = gray ? fz_device_gray(ctx) : fz_device_rgb(ctx);
        if (fz_pixmap_colorspace(ctx, source) == target)
            return fz_keep_pixmap(ctx, source);
        return fz_convert_pixmap(ctx, source, target, nullptr, nullptr, fz_default_color_params, 1);
    }));
    pixmap.reset();

    struct Layout {
        int w, h, n, alpha, stride;
        const unsigned char* samples;
    };
    fz_pixmap* pix = device.get();
    const Layout l = mu::call([&](fz_context* ctx) noexcept {
        return Layout{fz_pixmap_width(ctx, pix), fz_pixmap_height(ctx, pix), fz_pixmap_components(ctx, pix),
                      fz_pixmap_alpha(ctx, pix), fz_pixmap_stride(ctx, pix), fz_pixmap_samples(ctx, pix)};
    });
    const int colours = gray ? 1 : 3;
    if (l.n != colours + (l.alpha ? 1 : 0) || l.w <= 0 || l.h <= 0)
        throw Failure("Resim çözülemedi.");
    if (!l.alpha)
        return {images::Picture::from_samples(l.samples, l.w, l.h, colours, std::size_t(l.stride)), std::nullopt};

    std::vector<unsigned char> colour(std::size_t(l.w) * std::size_t(l.h) * std::size_t(colours));
    std::vector<unsigned char> alpha(std::size_t(l.w) * std::size_t(l.h));
    for (int y = 0; y < l.h; ++y) {
        const unsigned char* in = l.samples + std::size_t(y) * std::size_t(l.stride);
        for (int x = 0; x < l.w; ++x, in += l.n) {
            const std::size_t at = std::size_t(y) * std::size_t(l.w) + std::size_t(x);
            const int a = in[colours];
            alpha[at] = static_cast<unsigned char>(a);
            for (int c = 0; c < colours; ++c)
                colour[at * colours + c] = static_cast<unsigned char>(a == 0 ? 0 : std::min(255, in[c] * 255 / a));
        }
    }
    return {images::Picture::from_samples(colour.data(), l.w, l.h, colours, std::size_t(l.w) * colours),
            images::Picture::from_samples(alpha.data(), l.w, l.h, 1, std::size_t(l.w))};
}

std::vector<unsigned char> jpeg_at(const images::Picture& picture, Size to, int quality) {
    if (picture.width() == to.w && picture.height() == to.h)
        return picture.jpeg(quality);
    return picture.resized(to.w, to.h).jpeg(quality);
}

mu::BufferHolder buffer_of(const std::vector<unsigned char>& data) {
    return mu::BufferHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return fz_new_buffer_from_copied_data(ctx, data.data(), data.size()); }));
}

// A gray picture's samples at the given size, deflated: the data of a soft mask.
mu::BufferHolder deflated_at(const images::Picture& gray, Size to) {
    std::vector<unsigned char> samples(std::size_t(to.w) * std::size_t(to.h));
    if (gray.width() == to.w && gray.height() == to.h)
        gray.write_samples(samples.data(), samples.size());
    else
        gray.resized(to.w, to.h).write_samples(samples.data(), samples.size());
    return mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        size_t length = 0;
        unsigned char* data = fz_new_deflated_data(ctx, &length, samples.data(), samples.size(), FZ_DEFLATE_BEST);
        return fz_new_buffer_from_data(ctx, data, length);
    }));
}

std::size_t length_of(const mu::BufferHolder& buffer) {
    fz_buffer* b = buffer.get();
    return b ? mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, b, nullptr); }) : 0;
}

// Turns the image stream into 8-bit data of the given size and colour space, stored with `filter`.
void rewrite_image(fz_context* ctx, pdf_document* doc, pdf_obj* image, fz_buffer* data, Size size, int gray,
                   pdf_obj* filter) {
    pdf_dict_put_int(ctx, image, PDF_NAME(Width), size.w);
    pdf_dict_put_int(ctx, image, PDF_NAME(Height), size.h);
    pdf_dict_put_int(ctx, image, PDF_NAME(BitsPerComponent), 8);
    pdf_dict_put(ctx, image, PDF_NAME(ColorSpace), gray ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
    pdf_dict_put(ctx, image, PDF_NAME(Filter), filter);
    pdf_dict_del(ctx, image, PDF_NAME(DecodeParms));
    pdf_dict_del(ctx, image, PDF_NAME(Decode));
    pdf_dict_del(ctx, image, PDF_NAME(SMaskInData));
    pdf_dict_dels(ctx, image, "Alternates");
    pdf_update_stream(ctx, doc, image, data, 1);
}

}  // namespace

std::optional<std::size_t> ImageShrinker::shrink(int num, std::optional<double> shown_ppi) {
    auto image_ref =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, doc_, num, 0); }));
    pdf_obj* object = image_ref.get();
    const Facts facts = facts_of(object);
    if (!facts.is_image || facts.stencil || facts.bits == 1 || facts.bilevel_codec)
        return std::nullopt;

    auto image =
        mu::ImageHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_image(ctx, doc_, object); }));
    struct Kind {
        int w, h, has_colorspace, gray, colours, color_key;
    };
    fz_image* img = image.get();
    const Kind kind = mu::call([&](fz_context* ctx) noexcept {
        fz_colorspace* cs = img->colorspace;
        fz_colorspace* base = cs && fz_colorspace_is_indexed(ctx, cs) ? fz_base_colorspace(ctx, cs) : cs;
        return Kind{img->w,
                    img->h,
                    cs != nullptr,
                    base && fz_colorspace_is_gray(ctx, base),
                    base ? fz_colorspace_n(ctx, base) : 0,
                    int(img->use_colorkey)};
    });
    if (!kind.has_colorspace || kind.w <= 0 || kind.h <= 0)
        return std::nullopt;
    // An image larger than any picture the program decodes stays as it is stored.
    if (images::over_pixel_limit(kind.w, kind.h))
        return std::nullopt;
    const Size full{kind.w, kind.h};
    const Size to = target_size(full, shown_ppi, target_);
    const long long samples = 1LL * kind.w * kind.h * ((kind.gray ? 1 : 3) + kind.color_key);
    const bool resized = !(to == full);
    const bool heavy = samples >= LARGE_SAMPLES;
    // JPEG 2000 and CMYK data often take more room than a JPEG of the same look.
    const bool costly_kind = facts.jpx || kind.colours >= 4;
    if (!resized && !heavy && !costly_kind)
        return std::nullopt;

    Pixels pixels = decode(img, full, to);
    const bool gray = pixels.colour.bands() == 1;
    const std::vector<unsigned char> encoded = jpeg_at(pixels.colour, to, target_.quality);
    if (!resized && !heavy && images::psnr(images::Picture::open_bytes(encoded), pixels.colour) < kSameLook)
        return std::nullopt;
    const mu::BufferHolder jpeg = buffer_of(encoded);
    // The image's own transparency becomes a soft mask; an /SMask it has already takes precedence.
    mu::BufferHolder new_mask;
    if (pixels.alpha && !facts.smask)
        new_mask = deflated_at(*pixels.alpha, to);
    else if (facts.color_key && !facts.smask)
        return std::nullopt;  // the key would no longer match the re-encoded colours
    const std::size_t stored = stored_size(object);
    if (length_of(jpeg) + length_of(new_mask) >= stored)
        return std::nullopt;

    // A soft mask of the image's own size follows it; another one is scaled as much, within the
    // longest edge.
    auto smask_ref = mu::ObjHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return facts.smask ? pdf_new_indirect(ctx, doc_, facts.smask, 0) : nullptr; }));
    mu::BufferHolder scaled_mask;
    std::size_t old_mask_stored = 0;
    Size mask_to{};
    if (facts.smask && !masks_done_.count(facts.smask)) {
        pdf_obj* smask = smask_ref.get();
        auto mask_image = mu::ImageHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_load_image(ctx, doc_, smask); }));
        fz_image* m = mask_image.get();
        const Size mask_size = mu::call([&](fz_context*) noexcept { return Size{m->w, m->h}; });
        const double scale = std::min(1.0, double(to.w) / full.w);
        mask_to = mask_size == full ? to : shown_ppi ? scaled(mask_size, scale) : fitted(mask_size, target_.max_edge);
        if (!(mask_to == mask_size)) {
            Pixels mask = decode(m, mask_size, mask_to);
            if (mask.colour.bands() != 1)
                throw Failure("Resim maskesi çözülemedi.");
            scaled_mask = deflated_at(mask.colour, mask_to);
            old_mask_stored = stored_size(smask);
            const bool matte = mu::call(
                [&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, smask, PDF_NAME(Matte)) != nullptr; });
            // Premultiplied colours need the mask at the image's size; otherwise it only has to shrink.
            if (!matte && length_of(scaled_mask) >= old_mask_stored)
                scaled_mask.reset();
        }
    }

    fz_buffer* jpeg_data = jpeg.get();
    fz_buffer* mask_data = new_mask.get();
    fz_buffer* scaled_data = scaled_mask.get();
    pdf_obj* smask = smask_ref.get();
    pdf_document* doc = doc_;
    mu::call([&](fz_context* ctx) noexcept {
        rewrite_image(ctx, doc, object, jpeg_data, to, gray, PDF_NAME(DCTDecode));
        if (mask_data) {
            pdf_obj* made = pdf_add_new_dict(ctx, doc, 6);
            pdf_dict_put(ctx, made, PDF_NAME(Type), PDF_NAME(XObject));
            pdf_dict_put(ctx, made, PDF_NAME(Subtype), PDF_NAME(Image));
            rewrite_image(ctx, doc, made, mask_data, to, 1, PDF_NAME(FlateDecode));
            pdf_dict_put(ctx, object, PDF_NAME(SMask), made);
            pdf_dict_del(ctx, object, PDF_NAME(Mask));
            pdf_drop_obj(ctx, made);
        }
        if (scaled_data)
            rewrite_image(ctx, doc, smask, scaled_data, mask_to, 1, PDF_NAME(FlateDecode));
        // Rendering must not reuse what was decoded from the old data.
        pdf_purge_object_from_store(ctx, doc, pdf_to_num(ctx, object));
        if (scaled_data)
            pdf_purge_object_from_store(ctx, doc, pdf_to_num(ctx, smask));
    });
    if (facts.smask)
        masks_done_.insert(facts.smask);
    const std::size_t before = stored + (scaled_data ? old_mask_stored : 0);
    const std::size_t after = length_of(jpeg) + length_of(new_mask) + length_of(scaled_mask);
    return before > after ? before - after : 0;
}

}  // namespace velumo::engine
