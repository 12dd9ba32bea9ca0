#include "export_png.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "engine/document/page_render.h"
#include "mupdf/context.h"

namespace velumo::engine {

namespace {

constexpr int EXPORT_DPI = 144;
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(100);

// What the workers of export_png_all share with the thread that waits for them.
struct PageQueue {
    std::mutex mutex;
    std::condition_variable changed;
    int total = 0;
    int next = 0;
    int done = 0;
    bool stop = false;
    std::exception_ptr error;

    // The next page to do, or -1 when there is none or the work stopped.
    int take() {
        std::lock_guard lock(mutex);
        return stop || next >= total ? -1 : next++;
    }
    void finished_one() {
        {
            std::lock_guard lock(mutex);
            ++done;
        }
        changed.notify_all();
    }
    void failed(std::exception_ptr e) {
        {
            std::lock_guard lock(mutex);
            if (!error)
                error = e;
            stop = true;
        }
        changed.notify_all();
    }
};

void export_pages(mu::Context& context, const mu::Bytes& pdf, const std::filesystem::path& folder, PageQueue& queue) {
    context.make_current();
    try {
        const mu::Document doc = mu::Document::open_bytes(pdf);
        for (int index = queue.take(); index >= 0; index = queue.take()) {
            write_file_atomically(folder / png_page_name(index + 1), page_png(doc, index));
            queue.finished_one();
        }
    } catch (...) {
        queue.failed(std::current_exception());
    }
}

// Reports progress until every page is done, a worker failed or progress says stop.
void wait_for(PageQueue& queue, const ExportProgress& progress) {
    std::unique_lock lock(queue.mutex);
    int reported = -1;
    while (!queue.error) {
        const int done = queue.done;
        if (done != reported && progress) {
            lock.unlock();
            const bool go_on = progress(done, queue.total);
            lock.lock();
            if (!go_on) {
                queue.stop = true;
                throw Cancelled();
            }
        }
        reported = done;
        if (done == queue.total)
            return;
        queue.changed.wait_for(lock, PROGRESS_INTERVAL,
                               [&] { return queue.error || queue.done != reported; });
        if (queue.done == reported && progress)
            reported = -1;  // nothing new for a while: report again, so the caller's window can breathe
    }
}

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
    // The workers' copy: unencrypted, and with the identifier kept, which leaves the document as it was.
    mu::WriteOptions copy;
    copy.keep_id = true;
    const mu::Bytes pdf = doc.write(copy);
    PageQueue queue;
    queue.total = doc.page_count();
    if (workers <= 0)
        workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::max(1, std::min(workers, queue.total));

    std::vector<std::unique_ptr<mu::Context>> contexts;
    for (int i = 0; i < workers; ++i)
        contexts.push_back(mu::Context::current().clone());
    {
        // Joined before the contexts go, however the wait ends.
        std::vector<std::jthread> threads;
        struct StopOnExit {
            PageQueue& queue;
            ~StopOnExit() {
                std::lock_guard lock(queue.mutex);
                queue.stop = true;
            }
        };
        for (auto& context : contexts)
            threads.emplace_back([&, c = context.get()] { export_pages(*c, pdf, folder, queue); });
        StopOnExit stop_on_exit{queue};
        wait_for(queue, progress);
    }
    if (queue.error)
        std::rethrow_exception(queue.error);
}

}  // namespace velumo::engine
