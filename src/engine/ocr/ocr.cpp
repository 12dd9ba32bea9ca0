/*
 * Recognises the wanted pages of a document through a sliding window of engine runs. Pages are
 * rendered and started in page order, the oldest run is always the next one awaited, and its
 * result is put into the document before the following one is taken. Because starting and
 * finishing keep the same order, the front of the queue is the page the main loop has reached.
 */
#include "ocr.h"

#include <QString>
#include <QThread>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "core/errors.h"
#include "core/scratch_folder.h"
#include "engine/text/plain_text.h"
#include "mupdf/document.h"
#include "mupdf/guard.h"
#include "ocr_page.h"
#include "ocr_process.h"
#include "ocr_setup.h"
#include "page_scan.h"

namespace velumo::engine {

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 200;

// The text is trimmed first, so a page holding nothing but spaces and line breaks counts as empty.
bool has_text(const mu::Document& doc, int index) {
    return !QString::fromStdString(page_plain_text(doc, index)).trimmed().isEmpty();
}

// The engine's runs in flight, oldest first, and the private folder their files live in. Going
// away kills what still runs, then removes the folder with everything in it.
class Recognitions {
public:
    Recognitions(fs::path engine, std::string language)
        : folder_("velumo-ocr"), engine_(std::move(engine)), language_(std::move(language)) {}

    std::size_t running() const { return runs_.size(); }

    // Starts the engine on the page's picture; false, with nothing started, when the picture
    // cannot be trusted.
    bool start(const mu::Document& doc, int index) {
        // The page is rendered before anything is queued, so an unreadable one takes no place in
        // runs_ and its picture is not written.
        PageScan scan = scan_page(doc, index, kDpi);
        if (scan.unreadable)
            return false;
        // Index 0 gives the base sayfa-1 and the picture sayfa-1.pnm. finish_oldest builds the
        // same names again to remove the files, so the two must change together.
        const fs::path base = folder_.path() / ("sayfa-" + std::to_string(index + 1));
        const fs::path image = fs::path(base).concat(".pnm");
        const std::string image_name = image.string();
        fz_pixmap* s = scan.picture.get();
        mu::call([&](fz_context* ctx) noexcept { fz_save_pixmap_as_pnm(ctx, s, image_name.c_str()); });
        // The pixmap waits with its run, because put_scan_in_place may need the very picture the
        // engine read.
        runs_.push_back({index, std::move(scan.picture),
                         std::make_unique<PageRecognition>(folder_, engine_, image, base, language_, kDpi)});
        return true;
    }

    struct Recognised {
        int index;
        mu::PixmapHolder scan;
        mu::Bytes text_layer;
    };

    // Waits for the oldest run; its files go at once.
    Recognised finish_oldest() {
        // The run leaves the queue first: if finish throws, this run is destroyed on the way out
        // and the others stay with the queue.
        Run run = std::move(runs_.front());
        runs_.pop_front();
        Recognised page{run.index, std::move(run.scan), run.process->finish(run.index + 1)};
        // A long document would otherwise fill the folder with page pictures.
        for (const char* ext : {".pnm", ".pdf", ".log"}) {
            // A file that is missing or cannot be removed stops nothing, as the folder is removed
            // as a whole later.
            std::error_code ignored;
            fs::remove(folder_.path() / ("sayfa-" + std::to_string(run.index + 1) + ext), ignored);
        }
        return page;
    }

private:
    struct Run {
        int index;
        mu::PixmapHolder scan;
        std::unique_ptr<PageRecognition> process;
    };

    ScratchFolder folder_;
    fs::path engine_;
    std::string language_;
    std::deque<Run> runs_;  // destroyed before the folder: the processes end first
};

// Takes indexes from 0 and prints numbers from 1: {2, 6} gives "2 sayfa okunamadı (sayfa 3, 7).".
std::string unread_pages(const std::vector<int>& pages) {
    std::string numbers;
    for (int page : pages)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(page + 1);
    return std::to_string(pages.size()) + " sayfa okunamadı (sayfa " + numbers + ").";
}

}  // namespace

OcrResult ocr_pdf(const mu::Bytes& raw, const std::string& language, bool only_empty, const OcrProgress& progress) {
    const OcrReadiness ready = check_ocr();
    if (!ready.reason.empty())
        throw Failure(ready.reason);
    auto report = [&](int done, int total) {
        if (progress)
            progress(done, total);
    };

    mu::Document doc = mu::Document::open_bytes(raw);
    const int total = doc.page_count();
    std::vector<int> wanted;
    std::set<int> with_text;
    // Which pages have text is settled before any page is changed, since a page that has received
    // its layer would no longer read as blank.
    for (int i = 0; i < total; ++i) {
        const bool text = has_text(doc, i);
        if (text)
            with_text.insert(i);
        if (!only_empty || !text)
            wanted.push_back(i);
    }

    OcrResult result;
    std::set<int> unreadable;
    // At least 1: with 0 no run would start and finish_oldest would take from an empty queue.
    const std::size_t parallel = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
    Recognitions runs(*ready.engine, language);
    std::size_t started = 0;
    auto start_more = [&] {
        // An unreadable page uses up no slot. With 4 cores and pages 0 to 9 wanted, page 1 being
        // unreadable, the first call starts 0, 2, 3 and 4 and notes 1.
        for (; runs.running() < parallel && started < wanted.size(); ++started)
            if (!runs.start(doc, wanted[started]))
                unreadable.insert(wanted[started]);
    };
    for (int i = 0, next = 0; i < total; ++i) {
        report(i, total);
        if (next == int(wanted.size()) || wanted[std::size_t(next)] != i)
            continue;
        ++next;
        // Must come before the look into unreadable: if page i has not been tried yet, no run is
        // in flight and this call begins with it. Afterwards it is either noted as unreadable or
        // at the front of the queue.
        start_more();
        if (unreadable.count(i))
            continue;
        Recognitions::Recognised page = runs.finish_oldest();
        // The freed core starts on the next page before this one is put in place.
        start_more();
        if (with_text.count(page.index))
            put_scan_in_place(doc, page.index, page.scan.get(), page.text_layer);
        else
            lay_text_over_page(doc, page.index, page.text_layer);
        ++result.recognised;
    }
    report(total, total);
    result.unreadable.assign(unreadable.begin(), unreadable.end());
    // One recognised page is enough for a result. When no page was wanted, unreadable is empty too
    // and the document is written as usual.
    if (result.recognised == 0 && !result.unreadable.empty())
        throw Failure("Metin tanınamadı; " + unread_pages(result.unreadable));

    mu::WriteOptions options;
    // Each page grafts its layer with a map of its own, so whatever the layers have in common is
    // copied once per page. Level 4 merges equal objects, streams included, and drops those no
    // longer referred to.
    options.garbage = 4;
    options.compress = true;
    result.pdf = doc.write(options);
    return result;
}

std::string ocr_summary(const OcrResult& result) {
    if (result.unreadable.empty())
        return "Metin tanıma tamamlandı";
    return "Metin tanıma tamamlandı; " + unread_pages(result.unreadable);
}

}  // namespace velumo::engine
