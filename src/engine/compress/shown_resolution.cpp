#include "shown_resolution.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/document/page_images.h"
#include "mupdf/callback.h"

namespace velumo::engine {

namespace {

// A draw smaller than this (in points, along either axis) shows nothing to size an image by.
constexpr double kVisible = 0.01;

// What one page's draws tell. The page's image objects are loaded before it is drawn; drawing it
// finds the same MuPDF images again in MuPDF's store, which is how a draw names its object.
class PageDraws {
public:
    explicit PageDraws(std::unordered_map<int, double>& found) : found_(found) {}

    void know(const fz_image* image, int num) {
        objects_[image] = num;
        sizes_[num] = {image->w, image->h};
    }

    void drawn(const fz_image* image, fz_matrix ctm) {
        if (masks_ > 0)
            return;  // a soft mask's picture, which follows its image
        const auto it = objects_.find(image);
        if (it == objects_.end()) {
            missed_.insert({image->w, image->h});
            return;
        }
        const double across = std::hypot(ctm.a, ctm.b);
        const double down = std::hypot(ctm.c, ctm.d);
        if (across < kVisible || down < kVisible)
            return;
        const double ppi = std::min(image->w * 72.0 / across, image->h * 72.0 / down);
        const auto [at, added] = found_.try_emplace(it->second, ppi);
        if (!added)
            at->second = std::min(at->second, ppi);
    }

    void begin_mask() { ++masks_; }
    void end_mask() { masks_ = std::max(0, masks_ - 1); }

    // Images of the page whose draws may have gone unseen: a draw of an image MuPDF loaded afresh
    // (the store let it go) is known only by its size.
    std::vector<int> uncertain() const {
        std::vector<int> nums;
        for (const auto& [num, size] : sizes_)
            if (missed_.count(size))
                nums.push_back(num);
        return nums;
    }

    std::vector<int> all() const {
        std::vector<int> nums;
        for (const auto& [num, size] : sizes_)
            nums.push_back(num);
        return nums;
    }

private:
    std::unordered_map<int, double>& found_;
    std::unordered_map<const fz_image*, int> objects_;
    std::unordered_map<int, std::pair<int, int>> sizes_;
    std::set<std::pair<int, int>> missed_;
    int masks_ = 0;
};

struct DrawsDevice {
    fz_device super;
    PageDraws* draws;
};

PageDraws& draws_of(fz_device* dev) { return *reinterpret_cast<DrawsDevice*>(dev)->draws; }

// The device's callbacks: C++ work inside run_callback, MuPDF's error raised after it.

void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float, fz_color_params) {
    const mu::CallbackFailure failure = mu::run_callback([&] { draws_of(dev).drawn(image, ctm); });
    if (failure.failed)
        mu::throw_into_mupdf(ctx, failure);
}

void begin_mask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
    draws_of(dev).begin_mask();
}

void end_mask(fz_context*, fz_device* dev, fz_function*) { draws_of(dev).end_mask(); }

// Draws the page with its annotations into `draws`. Throws mu::Error.
void draw_page(const mu::Document& doc, int index, PageDraws& draws) {
    mu::FzPageHolder page =
        mu::FzPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_page(ctx, doc.fz(), index); }));
    auto device = mu::DeviceHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        auto* dev = reinterpret_cast<DrawsDevice*>(fz_new_device_of_size(ctx, sizeof(DrawsDevice)));
        dev->super.fill_image = fill_image;
        dev->super.begin_mask = begin_mask;
        dev->super.end_mask = end_mask;
        dev->draws = &draws;
        return &dev->super;
    }));
    fz_page* p = page.get();
    fz_device* dev = device.get();
    mu::call([&](fz_context* ctx) noexcept {
        fz_run_page(ctx, p, dev, fz_identity, nullptr);
        fz_close_device(ctx, dev);
    });
}

}  // namespace

std::unordered_map<int, double> shown_resolutions(const mu::Document& doc) {
    std::unordered_map<int, double> found;
    std::unordered_set<int> unknown;
    for (int index = 0, pages = doc.page_count(); index < pages; ++index) {
        std::vector<mu::ObjHolder> refs;
        try {
            refs = page_images(doc.pdf(), index);
        } catch (const mu::Error&) {
            continue;
        }
        if (refs.empty())
            continue;  // a page of text is not drawn at all
        PageDraws draws(found);
        std::vector<mu::ImageHolder> loaded;
        for (const mu::ObjHolder& ref : refs) {
            pdf_obj* r = ref.get();
            try {
                loaded.push_back(mu::ImageHolder::adopt(
                    mu::call([&](fz_context* ctx) noexcept { return pdf_load_image(ctx, doc.pdf(), r); })));
            } catch (const mu::Error&) {
                continue;  // drawing skips it too
            }
            draws.know(loaded.back().get(), mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, r); }));
        }
        try {
            draw_page(doc, index, draws);
            for (int num : draws.uncertain())
                unknown.insert(num);
        } catch (const mu::Error&) {
            for (int num : draws.all())
                unknown.insert(num);
        }
    }
    for (int num : unknown)
        found.erase(num);
    return found;
}

}  // namespace velumo::engine
