// Resident memory while scrolling a long document through the window, from the first page to the
// last at zoom 2 (target: below 400 MB):
//
//   velumo_scroll_bench [--pages N | --pdf FILE]
//
// The document is FILE, or N one-line A4 pages (default 1,000). The window (offscreen, 1280 x 820) is
// scrolled by one viewport height at a time, each step rendering what comes into view as it does
// for a user. Printed: resident memory after opening, at its highest during the scroll, and at the
// end, from /proc/self/status.

#include <QApplication>
#include <QScrollBar>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands/file_commands.h"
#include "app/commands/view_commands.h"
#include "app/controller/document_controller.h"
#include "app/controller/engine_runtime.h"
#include "app/main_window.h"
#include "one_line_pages.h"
#include "viewer/viewer.h"

namespace {

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velumo;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    app::EngineRuntime engine;
    int pages = 1000;
    std::string pdf;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--pdf") == 0)
            pdf = argv[i + 1];
    }
    const std::filesystem::path file = pdf.empty() ? bench::one_line_pages(pages, false) : std::filesystem::path(pdf);

    app::MainWindow window;
    window.resize(1280, 820);
    window.show();
    window.files().open_path(QString::fromStdString(file.string()));
    QApplication::processEvents();
    window.views().set_zoom(2.0);
    QApplication::processEvents();
    const double opened = resident_mb();

    const viewer::Viewer* view = window.findChild<viewer::Viewer*>("viewer");
    QScrollBar* bar = view->verticalScrollBar();
    double highest = opened;
    int steps = 0;
    for (int value = 0; value < bar->maximum(); value += view->viewport()->height(), ++steps) {
        bar->setValue(value);
        QApplication::processEvents();
        highest = std::max(highest, resident_mb());
    }
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    highest = std::max(highest, resident_mb());

    std::printf("document: %s (%d pages), zoom 2, %d scroll steps\n", file.c_str(), window.controller().page_count(),
                steps);
    std::printf("%-36s %10s\n", "", "MB");
    std::printf("%-36s %10.1f\n", "resident after opening", opened);
    std::printf("%-36s %10.1f\n", "resident at most while scrolling", highest);
    std::printf("%-36s %10.1f\n", "resident at the last page", resident_mb());
    std::printf("%-36s %10.1f\n", "target: below", 400.0);
    return 0;
}
