// Laying out and installing a 5,000-page document: the work done on every re-render (zoom,
// view switches, edits, undo, tab switches) before any page image exists.

#include <benchmark/benchmark.h>
#include <QApplication>

#include <vector>

#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace {

using namespace velumo::viewer;

constexpr int PAGES = 5000;

// Mostly A4 portrait, with a landscape page every seventh, so rows differ in height.
std::vector<QSizeF> page_sizes() {
    std::vector<QSizeF> sizes;
    for (int i = 0; i < PAGES; ++i)
        sizes.push_back(i % 7 == 6 ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89));
    return sizes;
}

// Argument: 0 single column, 1 facing, 2 facing with a cover page (all continuous).
void BM_build_page_layout(benchmark::State& state) {
    const auto sizes = page_sizes();
    const bool facing = state.range(0) > 0;
    const bool cover = state.range(0) > 1;
    for (auto _ : state) {
        auto page_slots = build_page_layout(sizes, 1.15, facing, true, cover, false, 0);
        benchmark::DoNotOptimize(page_slots.data());
    }
    state.SetItemsProcessed(state.iterations() * PAGES);
}
BENCHMARK(BM_build_page_layout)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Layout, install in the viewer and the visible-page query that follows it.
void BM_install_layout(benchmark::State& state) {
    const auto sizes = page_sizes();
    Viewer viewer;
    viewer.resize(900, 700);
    for (auto _ : state) {
        viewer.set_document(build_page_layout(sizes, 1.15, false, true, false, false, 0), 1.15);
        benchmark::DoNotOptimize(viewer.visible_page_indexes());
    }
}
BENCHMARK(BM_install_layout)->Unit(benchmark::kMicrosecond);

// Hit test on the last page: the longest walk through the slots, once per pointer event.
void BM_hit_test_last_page(benchmark::State& state) {
    DocumentCanvas canvas;
    canvas.set_slots(build_page_layout(page_sizes(), 1.15, false, true, false, false, 0), 1.15);
    const QPointF point = canvas.page_rect(PAGES - 1)->center();
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.hit_test(point));
}
BENCHMARK(BM_hit_test_last_page)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
