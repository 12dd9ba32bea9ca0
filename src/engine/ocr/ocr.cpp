#include "ocr.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "engine/document/page_render.h"
#include "engine/text/plain_text.h"
#include "mupdf/document.h"
#include "mupdf/guard.h"
#include "ocr_page.h"
#include "ocr_process.h"
#include "ocr_setup.h"

namespace velumo::engine {

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 200;

bool has_text(const mu::Document& doc, int index) {
    return !QString::fromStdString(page_plain_text(doc, index)).trimmed().isEmpty();
}

// A picture whose pixels are all neutral (a grey scan) is kept as grey: the same look in a third
// of the data, and the engine reads it faster.
mu::PixmapHolder grey_if_neutral(mu::PixmapHolder rgb) {
    fz_pixmap* pix = rgb.get();
    struct Shape {
        int width, height, stride;
        const unsigned char* samples;
    };
    const Shape s = mu::call([&](fz_context* ctx) noexcept {
        return Shape{fz_pixmap_width(ctx, pix), fz_pixmap_height(ctx, pix), static_cast<int>(fz_pixmap_stride(ctx, pix)),
                     fz_pixmap_samples(ctx, pix)};
    });
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* row = s.samples + static_cast<std::ptrdiff_t>(y) * s.stride;
        for (int x = 0; x < s.width; ++x)
            if (row[3 * x] != row[3 * x + 1] || row[3 * x] != row[3 * x + 2])
                return rgb;
    }
    auto grey = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_pixmap(ctx, fz_device_gray(ctx), s.width, s.height, nullptr, 0);
    }));
    fz_pixmap* g = grey.get();
    struct Target {
        int stride;
        unsigned char* samples;
    };
    const Target t = mu::call([&](fz_context* ctx) noexcept {
        return Target{static_cast<int>(fz_pixmap_stride(ctx, g)), fz_pixmap_samples(ctx, g)};
    });
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* from = s.samples + static_cast<std::ptrdiff_t>(y) * s.stride;
        unsigned char* to = t.samples + static_cast<std::ptrdiff_t>(y) * t.stride;
        for (int x = 0; x < s.width; ++x)
            to[x] = from[3 * x];
    }
    return grey;
}

// The engine's runs in flight, oldest first, and the private folder their files live in. Going
// away kills what still runs, then removes the folder with everything in it.
class Recognitions {
public:
    Recognitions(fs::path engine, std::string language)
        : folder_(QDir::tempPath() + "/velumo-ocr-XXXXXX"), engine_(std::move(engine)), language_(std::move(language)) {
        if (!folder_.isValid())
            throw Failure("Geçici klasör oluşturulamadı.");
    }

    std::size_t running() const { return runs_.size(); }

    void start(const mu::Document& doc, int index) {
        mu::PixmapHolder scan = grey_if_neutral(render_pixmap(doc, index, kDpi / 72.0));
        const fs::path base = folder() / ("sayfa-" + std::to_string(index + 1));
        const fs::path image = fs::path(base).concat(".pnm");
        const std::string image_name = image.string();
        fz_pixmap* s = scan.get();
        mu::call([&](fz_context* ctx) noexcept { fz_save_pixmap_as_pnm(ctx, s, image_name.c_str()); });
        runs_.push_back({index, std::move(scan), std::make_unique<PageRecognition>(engine_, image, base, language_, kDpi)});
    }

    struct Recognised {
        int index;
        mu::PixmapHolder scan;
        mu::Bytes text_layer;
    };

    // Waits for the oldest run; its files go at once.
    Recognised finish_oldest() {
        Run run = std::move(runs_.front());
        runs_.pop_front();
        Recognised page{run.index, std::move(run.scan), run.process->finish(run.index + 1)};
        // A long document would otherwise fill the folder with page pictures.
        for (const char* ext : {".pnm", ".pdf", ".log"}) {
            std::error_code ignored;
            fs::remove(folder() / ("sayfa-" + std::to_string(run.index + 1) + ext), ignored);
        }
        return page;
    }

private:
    struct Run {
        int index;
        mu::PixmapHolder scan;
        std::unique_ptr<PageRecognition> process;
    };

    fs::path folder() const { return fs::path(folder_.path().toStdU16String()); }

    QTemporaryDir folder_;
    fs::path engine_;
    std::string language_;
    std::deque<Run> runs_;
};

}  // namespace

mu::Bytes ocr_pdf(const mu::Bytes& raw, const std::string& language, bool only_empty, const OcrProgress& progress) {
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
    for (int i = 0; i < total; ++i)
        if (!only_empty || !has_text(doc, i))
            wanted.push_back(i);

    const std::size_t parallel = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
    Recognitions runs(*ready.engine, language);
    std::size_t started = 0;
    std::size_t finished = 0;
    auto start_more = [&] {
        while (runs.running() < parallel && started < wanted.size())
            runs.start(doc, wanted[started++]);
    };
    for (int i = 0; i < total; ++i) {
        report(i, total);
        if (finished == wanted.size() || wanted[finished] != i)
            continue;
        start_more();
        Recognitions::Recognised page = runs.finish_oldest();
        // The freed core starts on the next page before this one is put in place.
        start_more();
        put_scan_in_place(doc, page.index, page.scan.get(), page.text_layer);
        ++finished;
    }
    report(total, total);

    mu::WriteOptions options;
    options.garbage = 4;
    options.compress = true;
    return doc.write(options);
}

}  // namespace velumo::engine
