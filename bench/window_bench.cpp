// Opening a long real document in the window and rendering its pages, beside MuPDF's own tool
// doing the same work in the same run:
//
//   velumo_window_bench [--runs N]
//
// The document is the corpus's 352-page book three times over (1,056 pages), written once to
// the temporary folder. Times are medians of N runs (default 5).
//   open to first page: MainWindow::open_path until the first page image is in the viewer,
//                       beside `mutool draw` of page 1 at the same resolution (a whole process:
//                       open, render, exit);
//   render at 115%:     one page rendered through the engine, beside `mutool draw` of pages 1-20
//                       divided by 20.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/main_window.h"
#include "core/atomic_write.h"
#include "engine/document/page_render.h"
#include "engine/images/images.h"
#include "engine/pages/insert_pages.h"
#include "mupdf/context.h"
#include "viewer/viewer.h"

namespace {

using namespace velumo;

constexpr double kZoom = 1.15;
const QString kResolution = QString::number(72 * kZoom);

double median_ms(int runs, const std::function<double()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(once());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::filesystem::path long_document() {
    auto path = std::filesystem::temp_directory_path() / "velumo-bench" / "long-1056.pdf";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(path.parent_path());
    mu::Document book = mu::Document::open_file(std::string(VELUMO_SHARED_DIR) + "/corpus/large/freeculture-352p.pdf");
    mu::Document target = mu::Document::create();
    for (int i = 0; i < 3; ++i)
        engine::insert_document_pages(target, book, target.page_count(), "");
    mu::WriteOptions options;
    options.garbage = 3;
    options.compress = true;
    write_file_atomically(path, target.write(options));
    return path;
}

double mutool_ms(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QString(MUPDF_PREFIX) + "/bin/mutool", args);
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    mu::Context mupdf;
    engine::images::ImageLibrary images(argv[0]);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    const auto file = long_document();
    const QString path = QString::fromStdString(file.string());
    std::printf("document: %s (%d pages), %d runs, medians\n", file.c_str(),
                mu::Document::open_file(file.string()).page_count(), runs);

    const double open_ms = median_ms(runs, [&] {
        app::MainWindow window;
        window.resize(1280, 820);
        QElapsedTimer timer;
        timer.start();
        window.files->open_path(path);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (window.viewer->canvas()->page_slots().front().pixmap.isNull())
            std::fprintf(stderr, "the first page has no image\n");
        return ms;
    });
    const double mutool_first = median_ms(runs, [&] {
        return mutool_ms({"draw", "-q", "-r", kResolution, "-o", "/dev/null", path, "1"});
    });

    mu::Document doc = mu::Document::open_file(file.string());
    const double render_ms = median_ms(runs, [&] {
        QElapsedTimer timer;
        timer.start();
        for (int page = 0; page < 20; ++page)
            engine::render_page(doc, page, kZoom);
        return timer.nsecsElapsed() / 1e6 / 20;
    });
    const double mutool_render = median_ms(runs, [&] {
        return mutool_ms({"draw", "-q", "-r", kResolution, "-o", "/dev/null", path, "1-20"}) / 20;
    });

    std::printf("%-34s %10s %10s %8s\n", "", "velumo ms", "mutool ms", "ratio");
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "open to first page image", open_ms, mutool_first, open_ms / mutool_first);
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "render one page at 115%", render_ms, mutool_render,
                render_ms / mutool_render);
    return 0;
}
