// Saving a long document, beside MuPDF's own tool doing the same work in the same run:
//
//   velumo_save_bench [--pages N] [--runs N]
//
// The document has N one-line pages (default 1,000) and a bookmark for each. Each time is the
// median of the runs (default 3) of a whole process:
//   velumo-cli rotate FILE --delta 90 -o OUT   open, one undoable change, save with the editor's
//                                              options (equal objects and streams merged, compressed)
//   mutool clean -ggg -z FILE OUT              open, merge equal objects, compress, write
// Both outputs are opened again to check that they hold every page.

#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "medians.h"
#include "mupdf/context.h"
#include "mupdf/document.h"
#include "one_line_pages.h"

namespace {

using velumo::bench::median_ms;

void run(const QString& program, const QStringList& args) {
    if (QProcess::execute(program, args) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velumo;
    int pages = 1000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    mu::Context mupdf;
    const auto file = bench::one_line_pages(pages, true);
    const QString input = QString::fromStdString(file.string());
    const QString ours = QString::fromStdString((file.parent_path() / "velumo-out.pdf").string());
    const QString theirs = QString::fromStdString((file.parent_path() / "mutool-out.pdf").string());

    const double velumo_ms = median_ms(runs, [&] { run(VELUMO_CLI, {"rotate", input, "--delta", "90", "-o", ours}); });
    const double mutool_ms = median_ms(runs, [&] {
        run(QString(MUPDF_PREFIX) + "/bin/mutool", {"clean", "-ggg", "-z", input, theirs});
    });
    for (const QString& out : {ours, theirs})
        if (mu::Document::open_file(out.toStdString()).page_count() != pages)
            std::fprintf(stderr, "%s lost pages\n", qPrintable(out));

    std::printf("document: %s (%d pages, %d bookmarks), %d runs, medians\n", file.c_str(), pages, pages, runs);
    std::printf("%-44s %10s\n", "", "ms");
    std::printf("%-44s %10.1f\n", "velumo-cli rotate --delta 90", velumo_ms);
    std::printf("%-44s %10.1f\n", "mutool clean -ggg -z", mutool_ms);
    std::printf("%-44s %10.2f\n", "ratio (target at most 2)", velumo_ms / mutool_ms);
    return 0;
}
