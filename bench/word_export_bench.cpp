// Exporting a book to Word and to text, beside MuPDF's structured-text extraction of the same
// pages in the same run:
//
//   velumo_word_export_bench [--runs N] [PDF]
//
// The documents are pages 1-117 of PDF (default: the corpus's 352-page book) and a 1,000-page
// file of its pages over and over, written once to the temporary folder. Times are medians of N
// runs (default 3):
//   export-docx, export-text:  velumo-cli as a whole process (open, read every page, write);
//   mutool stext:              `mutool draw -F stext -o /dev/null FILE`, a whole process;
//   in process:                engine::export_docx beside fz_new_stext_page_from_page on every
//                              page of the same open document.
// Memory is each process's peak resident size.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "book_arguments.h"
#include "core/atomic_write.h"
#include "engine/export/export_docx.h"
#include "engine/pages/new_documents.h"
#include "medians.h"
#include "mupdf/context.h"
#include "mupdf/document.h"

extern char** environ;

namespace {

using namespace velumo;

const std::filesystem::path kDir = std::filesystem::temp_directory_path() / "velumo-bench" / "word";

std::filesystem::path pages_of(const mu::Document& book, int count, const std::string& name) {
    std::filesystem::create_directories(kDir);
    std::vector<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes.push_back(i % book.page_count());
    mu::WriteOptions options;
    options.garbage = 3;
    options.compress = true;
    const auto path = kDir / name;
    write_file_atomically(path, engine::extract_pages(book, indexes).write(options));
    return path;
}

struct Measure {
    double ms = 0;
    long peak_kb = 0;
};

// One run of a program: its wall time and peak resident size.
Measure run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, usage.ru_maxrss};
}

Measure median_run(int runs, const std::vector<std::string>& args) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Measure m = run(args);
        times.push_back(m.ms);
        peak = std::max(peak, m.peak_kb);
    }
    return {bench::median(times), peak};
}

void stext_of_every_page(const mu::Document& doc) {
    fz_document* d = doc.fz();
    for (int i = 0; i < doc.page_count(); ++i) {
        auto page =
            mu::FzPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return fz_load_page(ctx, d, i); }));
        auto text = mu::STextPageHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return fz_new_stext_page_from_page(ctx, page.get(), nullptr); }));
    }
}

void report(const std::filesystem::path& file, int runs) {
    const std::string cli = VELUMO_CLI, mutool = std::string(MUPDF_PREFIX) + "/bin/mutool";
    const std::string docx = (kDir / "out.docx").string(), txt = (kDir / "out.txt").string();
    const Measure word = median_run(runs, {cli, "export-docx", file.string(), "-o", docx});
    const Measure text = median_run(runs, {cli, "export-text", file.string(), "-o", txt});
    const Measure stext = median_run(runs, {mutool, "draw", "-q", "-F", "stext", "-o", "/dev/null", file.string()});

    const mu::Document doc = mu::Document::open_file(file.string());
    const double in_word = bench::median_ms(runs, [&] { engine::export_docx(doc, kDir / "in.docx"); });
    const double in_stext = bench::median_ms(runs, [&] { stext_of_every_page(doc); });

    std::printf("%s: %d pages, median of %d runs\n", file.filename().c_str(), doc.page_count(), runs);
    std::printf("  velumo-cli export-docx  %8.0f ms  %7ld KB peak   %.2f x mutool stext\n", word.ms, word.peak_kb,
                word.ms / stext.ms);
    std::printf("  velumo-cli export-text  %8.0f ms  %7ld KB peak   %.2f x mutool stext\n", text.ms, text.peak_kb,
                text.ms / stext.ms);
    std::printf("  mutool draw -F stext    %8.0f ms  %7ld KB peak\n", stext.ms, stext.peak_kb);
    std::printf("  in process: export_docx %8.0f ms, MuPDF stext of every page %.0f ms (%.2f x)\n", in_word, in_stext,
                in_word / in_stext);
}

}  // namespace

int main(int argc, char** argv) {
    const auto [runs, source] = bench::book_arguments(argc, argv);
    mu::Context mupdf;
    const mu::Document book = mu::Document::open_file(source);
    std::printf("from %s\n", source.c_str());
    report(pages_of(book, 117, "kitap-117.pdf"), runs);
    report(pages_of(book, 1000, "kitap-1000.pdf"), runs);
    return 0;
}
