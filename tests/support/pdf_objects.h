#pragma once
// Looking into what the annotation and form operations wrote, for the engine's tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/guard.h"
#include "support/test_pdf.h"

namespace velumo::test {

// The document written plainly and opened again: what a reader of the saved file sees.
inline mu::Document reopened(const mu::Document& doc) { return mu::Document::open_bytes(bytes_of(doc)); }

// The decoded content of a stream object.
inline std::string stream_text(pdf_obj* stream) {
    auto buffer =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
    unsigned char* data = nullptr;
    const std::size_t size =
        mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The normal appearance stream of an annotation (/AP /N, a stream, not a state dictionary).
inline pdf_obj* normal_appearance(pdf_annot* annot) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_annot_obj(ctx, annot), "AP/N"); });
}

// The subtypes of the page's annotations and widgets, in /Annots order.
inline std::vector<std::string> annotation_subtypes(pdf_page* page) {
    std::vector<std::string> subtypes;
    const int n = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_array_len(ctx, pdf_dict_get(ctx, page->obj, PDF_NAME(Annots))); });
    for (int i = 0; i < n; ++i)
        subtypes.emplace_back(mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_get_name(ctx, pdf_array_get(ctx, pdf_dict_get(ctx, page->obj, PDF_NAME(Annots)), i),
                                     PDF_NAME(Subtype));
        }));
    return subtypes;
}

// A line of text as MuPDF extracts it from the whole page as shown, annotations and fields
// included (the engine's own extraction reads page content only), with its first character's
// baseline start, size and colour.
struct ShownLine {
    std::string text;
    Point origin;
    Point direction;
    double size = 0;
    unsigned color = 0;  // 0xRRGGBB
};

inline std::vector<ShownLine> shown_lines(const mu::Document& doc, int index) {
    fz_document* d = doc.fz();
    auto page = mu::call([&](fz_context* ctx) noexcept { return fz_load_page(ctx, d, index); });
    auto text = mu::STextPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_page* stext = fz_new_stext_page(ctx, fz_bound_page(ctx, page));
        fz_device* dev = fz_new_stext_device(ctx, stext, nullptr);
        fz_run_page(ctx, page, dev, fz_identity, nullptr);
        fz_close_device(ctx, dev);
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, page);
        return stext;
    }));
    std::vector<ShownLine> lines;
    for (fz_stext_block* b = text.get()->first_block; b; b = b->next) {
        if (b->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
            if (!l->first_char)
                continue;
            ShownLine line;
            for (fz_stext_char* c = l->first_char; c; c = c->next) {
                char utf8[8];
                const int n = fz_runetochar(utf8, c->c);
                line.text.append(utf8, static_cast<std::size_t>(n));
            }
            line.origin = {l->first_char->origin.x, l->first_char->origin.y};
            line.direction = {l->dir.x, l->dir.y};
            line.size = l->first_char->size;
            line.color = static_cast<unsigned>(l->first_char->argb) & 0xFFFFFFu;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The texts of shown_lines joined with line breaks.
inline std::string shown_text(const mu::Document& doc, int index) {
    std::string all;
    for (const ShownLine& line : shown_lines(doc, index))
        all += line.text + "\n";
    return all;
}

// How many pixels of the page area (page space, rendered at 72 dpi) are not white.
inline int inked_pixels(const mu::Document& doc, int index, const Rect& area) {
    fz_document* d = doc.fz();
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap_from_page_number(ctx, d, index, fz_identity, fz_device_rgb(ctx), 0);
    }));
    fz_pixmap* pix = pixmap.get();
    struct Layout {
        int x, y, w, h, n;
        std::ptrdiff_t stride;
        unsigned char* samples;
    };
    const Layout l = mu::call([&](fz_context* ctx) noexcept {
        return Layout{fz_pixmap_x(ctx, pix),      fz_pixmap_y(ctx, pix),          fz_pixmap_width(ctx, pix),
                      fz_pixmap_height(ctx, pix), fz_pixmap_components(ctx, pix), fz_pixmap_stride(ctx, pix),
                      fz_pixmap_samples(ctx, pix)};
    });
    int inked = 0;
    for (int y = std::max(0, int(area.y0) - l.y); y < std::min(l.h, int(area.y1) - l.y); ++y)
        for (int x = std::max(0, int(area.x0) - l.x); x < std::min(l.w, int(area.x1) - l.x); ++x) {
            const unsigned char* p = l.samples + y * l.stride + x * l.n;
            inked += (p[0] < 240 || p[1] < 240 || p[2] < 240) ? 1 : 0;
        }
    return inked;
}

inline void expect_near(const Rect& got, const Rect& want, double tolerance, const std::string& what = {}) {
    EXPECT_NEAR(got.x0, want.x0, tolerance) << what;
    EXPECT_NEAR(got.y0, want.y0, tolerance) << what;
    EXPECT_NEAR(got.x1, want.x1, tolerance) << what;
    EXPECT_NEAR(got.y1, want.y1, tolerance) << what;
}

}  // namespace velumo::test
