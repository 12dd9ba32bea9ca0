// "PDF küçült" at a level on the image-heavy PDFs of the shared corpus, beside Ghostscript's
// pdfwrite with -dPDFSETTINGS=/ebook on the same files in the same run: the size of each output
// and the time to make it, and ours as a multiple of Ghostscript's.
//
//   velumo_compress_bench [--level hafif|orta|guclu] [--runs N] [FILE.pdf...]
//
// Ours is what velumo-cli compress does: open, shrink_document, serialise with the save options.
// Times are the median of N runs (default 3); Ghostscript runs as a separate process.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/shrink_levels.h"
#include "engine/compress/compress.h"
#include "engine/images/images.h"
#include "medians.h"
#include "mupdf/context.h"
#include "session/saving.h"
#include "session/session.h"

extern char** environ;

namespace {

using velumo::bench::median;

using namespace velumo;
using Clock = std::chrono::steady_clock;

const char* const kImageHeavy[] = {
    "images/firefox-large-raw-smask.pdf", "images/jpx-rgb-smask.pdf",  "images/cmyk-jpeg-illustrator.pdf",
    "scanned/adobescan-ocr.pdf",          "scanned/lexmark-jpeg-2p.pdf", "scanned/lura-mrc-jbig2-8p.pdf",
    "large/freeculture-352p.pdf",
};

struct Result {
    std::uintmax_t size = 0;
    double seconds = 0;
};

Result ours(const std::string& file, const ShrinkLevel& level, int runs) {
    std::vector<double> times;
    std::uintmax_t size = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        Session session;
        session.adopt(mu::Document::open_file(file), file, "");
        session.mutate([&](mu::Document& doc) { return engine::shrink_document(doc, level.max_edge, level.quality); });
        size = saved_bytes(session).size();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return {size, median(times)};
}

Result ghostscript(const std::string& file, const std::string& out, int runs) {
    std::vector<std::string> args = {"gs",       "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                     "-dPDFSETTINGS=/ebook", "-sOutputFile=" + out, file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "gs", nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "Ghostscript (gs) cannot be started: install the ghostscript package.\n");
            std::exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::error_code ec;
    return {std::filesystem::file_size(out, ec), median(times)};
}

}  // namespace

int main(int argc, char** argv) {
    mu::Context mupdf;
    engine::images::start_library();
    const ShrinkLevel* level = &DEFAULT_SHRINK_LEVEL;
    int runs = 3;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--level" && i + 1 < argc) {
            const std::string name = argv[++i];
            for (const ShrinkLevel& l : SHRINK_LEVELS)
                if (l.name == name)
                    level = &l;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        for (const char* name : kImageHeavy)
            files.push_back(std::string(VELUMO_SHARED_DIR) + "/corpus/" + name);

    const std::string scratch = (std::filesystem::temp_directory_path() / "velumo-compress-bench.pdf").string();
    std::printf("level %s, median of %d runs\n", std::string(level->name).c_str(), runs);
    std::printf("%-36s %10s %10s %10s %6s %8s %8s %6s\n", "file", "input", "ours", "gs", "size×", "ours s", "gs s", "time×");
    Result total_ours, total_gs;
    for (const std::string& file : files) {
        const Result a = ours(file, *level, runs);
        const Result b = ghostscript(file, scratch, runs);
        total_ours.size += a.size;
        total_ours.seconds += a.seconds;
        total_gs.size += b.size;
        total_gs.seconds += b.seconds;
        std::printf("%-36s %10ju %10ju %10ju %6.2f %8.2f %8.2f %6.2f\n",
                    std::filesystem::path(file).filename().string().c_str(), std::filesystem::file_size(file), a.size,
                    b.size, double(a.size) / double(std::max<std::uintmax_t>(1, b.size)), a.seconds, b.seconds,
                    a.seconds / b.seconds);
    }
    std::printf("%-36s %10s %10ju %10ju %6.2f %8.2f %8.2f %6.2f\n", "all", "", total_ours.size, total_gs.size,
                double(total_ours.size) / double(std::max<std::uintmax_t>(1, total_gs.size)), total_ours.seconds,
                total_gs.seconds, total_ours.seconds / total_gs.seconds);
    std::filesystem::remove(scratch);
    return 0;
}
