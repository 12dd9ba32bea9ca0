// paragraph_at and replace_paragraph on a dense two-column page, beside MuPDF's own structured text
// extraction of the same page, so that the cost of our grouping and rewriting shows as a ratio:
// against the extraction repeated on one open document and against one extraction on a fresh copy,
// the state a rewrite starts from.
//
//   bench_text_engine [PDF PAGE X Y] [--benchmark_* options]
//
// Defaults: corpus/multicolumn/tracemonkey-2col-14p.pdf, page 4, a point in the left column.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/rewrite/text_rewrite.h"
#include "engine/text/text_geometry.h"
#include "mupdf/context.h"
#include "mupdf/document.h"

namespace {

using namespace velumo;

struct Subject {
    std::string file = std::string(VELUMO_SHARED_DIR) + "/corpus/multicolumn/tracemonkey-2col-14p.pdf";
    int page = 3;  // from 0
    Point at{150, 345};
};

Subject& subject() {
    static Subject s;
    return s;
}

mu::Bytes& subject_bytes() {
    static mu::Bytes bytes = [] {
        mu::Document doc = mu::Document::open_file(subject().file);
        return doc.write({});
    }();
    return bytes;
}

mu::STextPageHolder structured_text(pdf_page* page) {
    return mu::STextPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_options options{};
        options.flags = FZ_STEXT_PRESERVE_WHITESPACE;
        return fz_new_stext_page_from_page(ctx, &page->super, &options);
    }));
}

// MuPDF's extraction of the page, again and again on one open document.
void mupdf_structured_text(benchmark::State& state) {
    mu::Document doc = mu::Document::open_bytes(subject_bytes());
    for (auto _ : state) {
        auto page = doc.load_page(subject().page);
        auto text = structured_text(page.get());
        benchmark::DoNotOptimize(text.get());
    }
}

void paragraph_at(benchmark::State& state) {
    mu::Document doc = mu::Document::open_bytes(subject_bytes());
    for (auto _ : state) {
        auto paragraph = engine::paragraph_at(doc, subject().page, subject().at);
        if (!paragraph)
            state.SkipWithError("no paragraph at the point");
        benchmark::DoNotOptimize(paragraph);
    }
}

// Runs step on a fresh copy each round, as a click leaves it: the page loaded and the paragraph
// under the point found. Opening the copy before and dropping it after are left out of the time.
template <class Step>
void on_fresh_copies(benchmark::State& state, Step step) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<mu::Document> doc = mu::Document::open_bytes(subject_bytes());
        std::optional<mu::PageHolder> page = doc->load_page(subject().page);
        const auto paragraph = engine::paragraph_at(*doc, subject().page, subject().at);
        state.ResumeTiming();
        if (!paragraph) {
            state.SkipWithError("no paragraph at the point");
            break;
        }
        step(*doc, page->get(), *paragraph);
        state.PauseTiming();
        page.reset();
        doc.reset();
        state.ResumeTiming();
    }
}

// The same extraction under the rewrite's conditions: once, on a fresh copy.
void mupdf_structured_text_fresh(benchmark::State& state) {
    on_fresh_copies(state, [](mu::Document&, pdf_page* page, const ParagraphRecord&) {
        auto text = structured_text(page);
        benchmark::DoNotOptimize(text.get());
    });
}

// The paragraph replaced with its own text.
void replace_paragraph(benchmark::State& state) {
    on_fresh_copies(state, [](mu::Document& doc, pdf_page*, const ParagraphRecord& paragraph) {
        auto result = engine::replace_paragraph(doc, subject().page, paragraph, paragraph.text);
        benchmark::DoNotOptimize(result);
    });
}

BENCHMARK(mupdf_structured_text)->Unit(benchmark::kMillisecond);
BENCHMARK(mupdf_structured_text_fresh)->Unit(benchmark::kMillisecond);
BENCHMARK(paragraph_at)->Unit(benchmark::kMillisecond);
BENCHMARK(replace_paragraph)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each of ours as a multiple of MuPDF's own extraction (the median
// of repetitions when there are any), in wall time and in CPU time; on a machine that other work
// keeps busy the CPU time is the steadier.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            Times& t = times_[run.run_name.function_name];
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                t.wall.median = run.GetAdjustedRealTime();
                t.cpu.median = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Iteration) {
                t.wall.add(run.GetAdjustedRealTime());
                t.cpu.add(run.GetAdjustedCPUTime());
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* base_name : {"mupdf_structured_text", "mupdf_structured_text_fresh"}) {
            const auto base = times_.find(base_name);
            if (base == times_.end() || base->second.wall.value() <= 0 || base->second.cpu.value() <= 0)
                continue;
            for (const auto& [name, time] : times_)
                if (name.rfind("mupdf_", 0) != 0)
                    std::printf("%s / %s = %.2f (CPU time %.2f)\n", name.c_str(), base_name,
                                time.wall.value() / base->second.wall.value(),
                                time.cpu.value() / base->second.cpu.value());
        }
    }

private:
    struct Time {
        double median = -1;
        double sum = 0;
        int count = 0;
        void add(double t) { sum += t, ++count; }
        double value() const { return median >= 0 ? median : (count ? sum / count : 0); }
    };
    struct Times {
        Time wall, cpu;
    };
    std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc == 5) {
        subject().file = argv[1];
        subject().page = std::atoi(argv[2]) - 1;
        subject().at = {std::atof(argv[3]), std::atof(argv[4])};
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bench_text_engine [PDF PAGE X Y] [--benchmark_* options]\n");
        return 2;
    }
    mu::Context context;
    try {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
