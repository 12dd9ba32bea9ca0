// Exporting every page of a 100-page real document to PNG at 144 dpi, beside MuPDF's own tool
// doing the same in the same run:
//
//   velumo_export_bench [--runs N] [PDF]
//
// The document is pages 1-100 of PDF (default: the corpus's 352-page book), written once to the
// temporary folder. Times are medians of N runs (default 3), each into an empty folder:
//   velumo, all cores: engine::export_png_all as the editor calls it (the document copied, one
//                      worker per core), on the document opened from that file;
//   velumo, 1 worker:  the same on one thread;
//   mutool draw:       `mutool draw -r 144 -o sayfa-%03d.png FILE`, a whole process.

#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "book_arguments.h"
#include "core/atomic_write.h"
#include "engine/export/export_png.h"
#include "engine/pages/new_documents.h"
#include "medians.h"
#include "mupdf/context.h"

namespace {

using velumo::bench::median_ms;

using namespace velumo;

constexpr int kPages = 100;
const std::filesystem::path kDir = std::filesystem::temp_directory_path() / "velumo-bench" / "export";

std::filesystem::path hundred_pages(const std::string& source) {
    const auto path = kDir / "belge-100.pdf";
    std::filesystem::create_directories(kDir);
    mu::Document book = mu::Document::open_file(source);
    std::vector<int> indexes(std::min(kPages, book.page_count()));
    std::iota(indexes.begin(), indexes.end(), 0);
    mu::WriteOptions options;
    options.garbage = 3;
    options.compress = true;
    write_file_atomically(path, engine::extract_pages(book, indexes).write(options));
    return path;
}

std::filesystem::path empty_folder(const char* name) {
    const auto folder = kDir / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::size_t files_in(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

int main(int argc, char** argv) {
    const auto [runs, source] = bench::book_arguments(argc, argv);
    mu::Context mupdf;
    const auto file = hundred_pages(source);
    const mu::Document doc = mu::Document::open_file(file.string());
    const QString mutool = QString(MUPDF_PREFIX) + "/bin/mutool";

    auto velumo = [&](int workers) {
        return median_ms(runs, [&] { engine::export_png_all(doc, empty_folder("velumo"), {}, workers); });
    };
    const double all_cores = velumo(0);
    const double one_worker = velumo(1);
    const double reference = median_ms(runs, [&] {
        const auto out = empty_folder("mutool");
        QProcess::execute(mutool,
                          {"draw", "-q", "-r", "144", "-o", QString::fromStdString((out / "sayfa-%03d.png").string()),
                           QString::fromStdString(file.string())});
    });
    if (files_in(kDir / "velumo") != files_in(kDir / "mutool"))
        std::fprintf(stderr, "velumo and mutool wrote different numbers of files\n");

    std::printf("%d pages of %s at 144 dpi, %u cores, median of %d runs\n", doc.page_count(), source.c_str(),
                std::thread::hardware_concurrency(), runs);
    std::printf("  velumo, all cores  %9.0f ms   %.2f x mutool\n", all_cores, all_cores / reference);
    std::printf("  velumo, 1 worker   %9.0f ms   %.2f x mutool\n", one_worker, one_worker / reference);
    std::printf("  mutool draw        %9.0f ms\n", reference);
    return 0;
}
