#include "export_png.h"

#include <algorithm>
#include <cstdio>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "core/processors.h"
#include "engine/document/page_render.h"
#include "mupdf/parallel_pages.h"

namespace velumo::engine {

namespace {

constexpr int EXPORT_DPI = 144;
// Each worker holds a page image and its own document's objects and fonts (about 20 MB over a
// thousand pages), while the glyph cache they share keeps them waiting on each other: past four,
// a worker adds more memory than speed.
constexpr int kMostWorkers = 4;

}  // namespace

mu::Bytes page_png(const mu::Document& doc, int page_index) {
    auto pixmap = render_pixmap(doc, page_index, EXPORT_SCALE);
    fz_pixmap* pix = pixmap.get();
    auto png = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_set_pixmap_resolution(ctx, pix, EXPORT_DPI, EXPORT_DPI);
        return fz_new_buffer_from_pixmap_as_png(ctx, pix, fz_default_color_params);
    }));
    pixmap.reset();
    unsigned char* data = nullptr;
    std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, png.get(), &data); });
    return mu::Bytes(data, data + size);
}

void export_png(const mu::Document& doc, int page_index, const std::filesystem::path& file) {
    write_file_atomically(file, page_png(doc, page_index));
}

std::string png_page_name(int page_number) {
    char name[32];
    std::snprintf(name, sizeof name, "sayfa-%03d.png", page_number);
    return name;
}

void export_png_all(const mu::Document& doc, const std::filesystem::path& folder, const ExportProgress& progress,
                    int workers) {
    const int total = doc.page_count();
    int done = 0;
    mu::PageWork<bool> job;
    job.work = [&folder](const mu::Document& copy, int page) {
        write_file_atomically(folder / png_page_name(page + 1), page_png(copy, page), NewFileAccess::usual,
                              Durability::batched);
        return true;
    };
    job.take = [&](int, bool) { return !progress || progress(++done, total); };
    job.waiting = [&] { return !progress || progress(done, total); };
    // The workers read the document's own bytes, unsaved changes included.
    bool completed = false;
    try {
        completed = mu::for_each_page(doc.snapshot(), total,
                                      workers > 0 ? workers : std::min(usable_processors(), kMostWorkers), job);
    } catch (...) {
        sync_written_folder(folder);  // the pages written stay, on disk
        throw;
    }
    sync_written_folder(folder);
    if (!completed)
        throw Cancelled();
}

}  // namespace velumo::engine
