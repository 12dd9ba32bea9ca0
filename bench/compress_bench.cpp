// "PDF küçült" at a level on the image-bearing PDFs of the shared corpus, beside Ghostscript's
// pdfwrite with -dPDFSETTINGS=/ebook and qpdf's lossless rewrite
// (--object-streams=generate --compress-streams=y --recompress-flate) on the same files in the
// same run: the size of each output as a share of the input, the time to make it, and how close
// its page 1 looks to the original's (PSNR of MuPDF's renderings at 100 dpi; inf when equal).
//
//   velumo_compress_bench [--level hafif|orta|guclu] [--runs N] [FILE.pdf...]
//
// Ours is what velumo-cli compress does: open, shrink_document, serialise with the save options.
// Times are the median of N runs (default 3); Ghostscript and qpdf run as separate processes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/shrink_levels.h"
#include "engine/compress/compress.h"
#include "engine/document/page_render.h"
#include "engine/images/images.h"
#include "medians.h"
#include "mupdf/context.h"
#include "session/saving.h"
#include "session/session.h"

extern char** environ;

namespace {

using velumo::bench::median;

using namespace velumo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kImageBearing[] = {
    "images/cmyk-jpeg-illustrator.pdf", "images/firefox-large-raw-smask.pdf", "images/jbig2-acrobat.pdf",
    "images/jpx-rgb-smask.pdf",         "scanned/adobescan-ocr.pdf",          "scanned/lexmark-jpeg-2p.pdf",
    "scanned/lura-mrc-jbig2-8p.pdf",    "large/freeculture-352p.pdf",         "large/indesign-155p.pdf",
    "large/xpp-429p-broken-xref.pdf",
};

struct Result {
    std::uintmax_t size = 0;
    double seconds = 0;
    double psnr = 0;
};

mu::Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return mu::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Page 1 of both at 100 dpi, as MuPDF draws it; 0 when the output has no page 1 of that size.
double page_psnr(const mu::Bytes& original, const mu::Bytes& output) {
    try {
        const engine::PagePixels a = engine::render_page(mu::Document::open_bytes(original), 0, 100 / 72.0);
        const engine::PagePixels b = engine::render_page(mu::Document::open_bytes(output), 0, 100 / 72.0);
        if (a.width != b.width || a.height != b.height)
            return 0;
        double squares = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width * 3; ++x) {
                const double d =
                    double(a.samples[std::size_t(y * a.stride + x)]) - double(b.samples[std::size_t(y * b.stride + x)]);
                squares += d * d;
            }
        const double mean = squares / (double(a.width) * a.height * 3);
        return mean == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mean);
    } catch (const std::exception&) {
        return 0;
    }
}

Result ours(const std::string& file, const ShrinkLevel& level, int runs) {
    std::vector<double> times;
    mu::Bytes written;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        Session session;
        session.adopt(mu::Document::open_file(file), file, "");
        session.mutate([&](mu::Document& doc) {
            return engine::shrink_document(doc, {level.max_edge, level.quality, level.ppi});
        });
        written = saved_bytes(session);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return {written.size(), median(times), page_psnr(read_file(file), written)};
}

// A tool run as a separate process, writing `out`.
Result tool(std::vector<std::string> args, const std::string& file, const std::string& out, int runs) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Their warnings about damaged input would drown the table.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int stream : {STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&quiet, stream, "/dev/null", O_WRONLY, 0);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "%s cannot be started: install it (ghostscript, qpdf).\n", argv[0]);
            std::exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::error_code ec;
    return {fs::file_size(out, ec), median(times), page_psnr(read_file(file), read_file(out))};
}

void print_row(const char* name, std::uintmax_t input, const Result& r) {
    const double share = double(r.size) / double(std::max<std::uintmax_t>(1, input));
    std::printf("  %-6s %10ju %6.3f %8.2f %8.1f\n", name, r.size, share, r.seconds, r.psnr);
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
        for (const char* name : kImageBearing)
            files.push_back(std::string(VELUMO_SHARED_DIR) + "/corpus/" + name);

    const std::string scratch = (fs::temp_directory_path() / "velumo-compress-bench.pdf").string();
    std::printf("level %s, median of %d runs; size, size/input, seconds, PSNR of page 1 at 100 dpi (dB)\n",
                std::string(level->name).c_str(), runs);
    double time_ours = 0, time_gs = 0, time_qpdf = 0;
    for (const std::string& file : files) {
        const std::uintmax_t input = fs::file_size(file);
        std::printf("%s (%ju bytes)\n", fs::path(file).filename().string().c_str(), input);
        const Result a = ours(file, *level, runs);
        const Result g = tool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                               "-dPDFSETTINGS=/ebook", "-sOutputFile=" + scratch, file},
                              file, scratch, runs);
        const Result q =
            tool({"qpdf", "--object-streams=generate", "--compress-streams=y", "--recompress-flate", file, scratch},
                 file, scratch, runs);
        print_row("ours", input, a);
        print_row("gs", input, g);
        print_row("qpdf", input, q);
        time_ours += a.seconds;
        time_gs += g.seconds;
        time_qpdf += q.seconds;
    }
    std::printf("all files: ours %.2f s, gs %.2f s, qpdf %.2f s\n", time_ours, time_gs, time_qpdf);
    fs::remove(scratch);
    return 0;
}
