// Searching a long real document for a word, beside MuPDF's own text search over the same pages
// in the same run (fz_search_page on every page: the exact pass alone).
//
//   velumo_search_bench [--benchmark_* options]
//
// The document is the corpus's 352-page book three times over (1,056 pages), built in memory.

#include <benchmark/benchmark.h>

#include "engine/pages/insert_pages.h"
#include "engine/text/search.h"
#include "mupdf/context.h"
#include "mupdf/guard.h"

namespace {

using namespace velumo;

const char* const kQuery = "culture";

mu::Document& long_document() {
    static mu::Document doc = [] {
        mu::Document book = mu::Document::open_file(std::string(VELUMO_SHARED_DIR) + "/corpus/large/freeculture-352p.pdf");
        mu::Document target = mu::Document::create();
        for (int i = 0; i < 3; ++i)
            engine::insert_document_pages(target, book, target.page_count(), "");
        return mu::Document::open_bytes(target.write({}));
    }();
    return doc;
}

void search_document(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::search_document(long_document(), kQuery));
}

void mupdf_page_search(benchmark::State& state) {
    fz_quad quads[512];
    fz_document* doc = long_document().fz();
    const int pages = long_document().page_count();
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < pages; ++i)
            total += mu::call([&](fz_context* ctx) noexcept {
                return fz_search_page_number(ctx, doc, i, kQuery, nullptr, quads, 512);
            });
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(search_document)->Unit(benchmark::kMillisecond);
BENCHMARK(mupdf_page_search)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    mu::Context mupdf;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
