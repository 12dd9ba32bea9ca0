// The window's own measures on a long document, each compared with like (in-process work with
// in-process work) or given as the figure a user feels:
//
//   velumo_window_bench --pdf FILE [--runs N] [--page P --at X,Y] [--query WORD]
//
// FILE is opened in an offscreen window of 1280 x 820. Times are medians of N runs (default 5).
//   open:        MainWindow::open_path until the first page's image is in the viewer, beside
//                MuPDF opening the file and rendering page 1 at the same scale in this process;
//   edit:        Enter in the inline editor over the paragraph at X,Y of page P (from 1) until the
//                window has repainted: the rewrite, its undo step, the page image and thumbnail;
//   undo:        Ctrl+Z after such an edit until the window has repainted;
//   search:      Enter in the search field with a new query until the first hit is shown, with the
//                longest time the window's event loop waited meanwhile (it repaints while the rest
//                of the document is searched).
// Each line is "name velumo_ms other_ms" (other_ms 0 where nothing compares); bench/run.sh reads
// them.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/mode_commands.h"
#include "app/commands/render_commands.h"
#include "app/commands/search_commands.h"
#include "app/commands/tab_commands.h"
#include "app/controller/background_search.h"
#include "app/controller/document_controller.h"
#include "app/controller/engine_runtime.h"
#include "app/main_window.h"
#include "medians.h"
#include "mupdf/context.h"
#include "mupdf/guard.h"
#include "mupdf/holders.h"
#include "session/docstate.h"
#include "viewer/viewer.h"

namespace {

using namespace velumo;

struct Options {
    QString pdf;
    int runs = 5;
    int page = 20;
    double x = 200, y = 300;
    QString query = "culture";
};

Options options_of(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pdf")
            o.pdf = argv[++i];
        else if (arg == "--runs")
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--page")
            o.page = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--at")
            std::sscanf(argv[++i], "%lf,%lf", &o.x, &o.y);
        else if (arg == "--query")
            o.query = argv[++i];
    }
    return o;
}

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void send_key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

void click(QWidget* widget, QPointF at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// MuPDF opening the file and rendering its first page at `scale`, all in this process.
double mupdf_open_ms(const QString& pdf, double scale) {
    const std::string file = pdf.toStdString();
    QElapsedTimer timer;
    timer.start();
    mu::call([&](fz_context* ctx) noexcept {
        fz_document* doc = fz_open_document(ctx, file.c_str());
        fz_pixmap* pix =
            fz_new_pixmap_from_page_number(ctx, doc, 0, fz_scale(float(scale), float(scale)), fz_device_rgb(ctx), 0);
        fz_drop_pixmap(ctx, pix);
        fz_drop_document(ctx, doc);
    });
    return timer.nsecsElapsed() / 1e6;
}

class Bench {
public:
    explicit Bench(const Options& options) : options_(options) {
        window_.resize(1280, 820);
        window_.show();
        settle();
    }

    double open_ms() {
        QElapsedTimer timer;
        timer.start();
        window_.files().open_path(options_.pdf);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (viewer().canvas()->page_slots().empty() || viewer().canvas()->page_slots().front().pixmap.isNull())
            std::fprintf(stderr, "the first page has no image\n");
        settle();
        return ms;
    }

    void close_tabs() {
        for (int i = 0; i < window_.controller().doc_count(); ++i)
            window_.controller().doc_at(i).session.set_dirty(false);
        while (window_.controller().has_document())
            window_.tabs().close_current_tab();
        settle();
    }

    // Enter in the inline editor until repainted.
    double edit_ms(int round) {
        const int page = options_.page - 1;
        window_.render().go_page(page);
        settle();
        window_.mode_buttons("text").front()->click();
        QWidget* canvas = viewer().canvas();
        click(canvas, on_canvas(page, options_.x, options_.y));
        auto* editor = canvas->findChild<QPlainTextEdit*>();
        if (!editor || !editor->isVisible()) {
            std::fprintf(stderr, "no paragraph at %g,%g of page %d\n", options_.x, options_.y, options_.page);
            return 0;
        }
        editor->setFocus();
        editor->selectAll();
        editor->insertPlainText(
            QString("Düzeltilmiş paragraf %1, her sayfası kendi nesneleri olan uzun bir belgede.").arg(round));
        QElapsedTimer timer;
        timer.start();
        send_key(editor, Qt::Key_Return);
        settle();
        return timer.nsecsElapsed() / 1e6;
    }

    double undo_ms() {
        QElapsedTimer timer;
        timer.start();
        window_.undo();
        settle();
        return timer.nsecsElapsed() / 1e6;
    }

    // Until the first hit is shown; `gap` gets the longest pause of the event loop meanwhile.
    double first_hit_ms(const QString& query, double& gap) {
        app::BackgroundSearch& search = window_.controller().search();
        QElapsedTimer timer;
        QElapsedTimer since_tick;
        gap = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            gap = std::max(gap, since_tick.nsecsElapsed() / 1e6);
            since_tick.start();
        });
        window_.findChild<QLineEdit*>("searchField")->setText(query);
        timer.start();
        since_tick.start();
        ticks.start();
        QSignalSpy found(&search, &app::BackgroundSearch::found);
        window_.search().run_search();
        while (found.isEmpty() && search.owner())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
        const double ms = timer.nsecsElapsed() / 1e6;
        // Until the end: the window keeps answering while the rest is searched.
        while (search.owner())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticks.stop();
        window_.findChild<QLineEdit*>("searchField")->clear();
        return ms;
    }

    viewer::Viewer& viewer() { return *window_.findChild<viewer::Viewer*>("viewer"); }
    double zoom() { return window_.controller().view().zoom; }
    double pixel_ratio() { return std::max(1.0, window_.devicePixelRatioF()); }

private:
    QPointF on_canvas(int page, double x, double y) {
        for (const auto& slot : viewer().canvas()->page_slots())
            if (slot.index == page)
                return {slot.x + x * zoom(), slot.y + y * zoom()};
        return {};
    }

    Options options_;
    app::MainWindow window_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace velumo;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    app::EngineRuntime engine;
    const Options options = options_of(argc, argv);
    if (options.pdf.isEmpty()) {
        std::fprintf(stderr, "usage: velumo_window_bench --pdf FILE [--runs N] [--page P --at X,Y] [--query WORD]\n");
        return 2;
    }
    Bench bench(options);
    std::vector<double> open, mupdf, edit, undo, search, gaps;
    for (int run = 0; run < options.runs; ++run) {
        open.push_back(bench.open_ms());
        mupdf.push_back(mupdf_open_ms(options.pdf, bench.zoom() * bench.pixel_ratio()));
        edit.push_back(bench.edit_ms(run));
        undo.push_back(bench.undo_ms());
        double gap = 0;
        search.push_back(bench.first_hit_ms(options.query, gap));
        gaps.push_back(gap);
        bench.close_tabs();
    }
    using bench::median;
    std::printf("open %.1f %.1f\n", median(open), median(mupdf));
    std::printf("edit %.1f 0\n", median(edit));
    std::printf("undo %.1f 0\n", median(undo));
    std::printf("search_first_hit %.1f 0\n", median(search));
    std::printf("search_longest_wait %.1f 0\n", median(gaps));
    return 0;
}
