// Text recognition of a three-page scanned document, beside the bare engine program run on the
// same three 200 dpi page images one after another, in the same run:
//
//   velumo_ocr_bench [--runs N]
//
// The document: the Turkish fixtures' scanned petition and the two pages of the library report
// turned into 300 dpi scans (pictures only, no text). Times are medians of N runs (default 3),
// the three measurements taken in turn within each run:
//   ocr_pdf:          the whole job on the document's bytes (rendering, the engine, putting the
//                     pages back, writing the PDF), all pages, "tur+eng";
//   tesseract (RGB):  `tesseract page-N.png out-N -l tur+eng pdf` for N = 1..3, one after another,
//                     on the pages rendered at 200 dpi as RGB PNG (what page-image tools write);
//   tesseract (grey): the same on grey PNG images of the same pages.
// The bare runs get OMP_THREAD_LIMIT=1, without which Debian's engine is several times slower on
// a machine with two cores. Beside each wall time: the processor time spent (this process and
// the engine processes together), which tells a busy machine's figures apart from a quiet one's.
//
// Then the shared scans one by one (the fixtures' petition, the corpus's scanned/ files): the
// file velumo-cli ocr writes (pages without text, "tur+eng") beside the bare engine on the same
// pages rendered at 200 dpi, one after another: time, bytes written (ours: the whole document;
// the engine: its one-page PDFs together) and, where a ground truth lies beside the file, the
// share of its words found in the text (NFC, ’ as ', soft hyphens and hyphenated line breaks
// joined, punctuation at word ends left out).

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/atomic_write.h"
#include "engine/document/page_render.h"
#include "engine/images/images.h"
#include "engine/ocr/ocr.h"
#include "engine/pages/insert_pages.h"
#include "engine/pages/new_documents.h"
#include "engine/text/plain_text.h"
#include "medians.h"
#include "mupdf/context.h"
#include "session/saving.h"
#include "session/session.h"

namespace {

using velumo::bench::median;

using namespace velumo;
namespace fs = std::filesystem;

const std::string kShared = VELUMO_SHARED_DIR;

std::vector<unsigned char> packed_samples(const engine::PagePixels& pix, bool grey) {
    std::vector<unsigned char> out;
    for (int y = 0; y < pix.height; ++y)
        for (int x = 0; x < pix.width; ++x) {
            const unsigned char* p = pix.samples.data() + std::size_t(y) * pix.stride + std::size_t(x) * 3;
            if (grey)
                out.push_back(p[0]);
            else
                out.insert(out.end(), p, p + 3);
        }
    return out;
}

void write_png(const fs::path& path, const engine::PagePixels& pix, bool grey) {
    write_file_atomically(path,
                          engine::images::png_bytes(packed_samples(pix, grey), pix.width, pix.height, grey ? 1 : 3));
}

// The scanned petition, then the report's two pages as 300 dpi pictures on pages of their own.
mu::Bytes scanned_document(const fs::path& folder) {
    const mu::Document report = mu::Document::open_file(kShared + "/fixtures-tr/lo-rapor.pdf");
    std::vector<std::string> scans;
    for (int i = 0; i < 2; ++i) {
        scans.push_back((folder / ("rapor-" + std::to_string(i + 1) + ".png")).string());
        write_png(scans.back(), engine::render_page(report, i, 300 / 72.0), true);
    }
    mu::Document doc = mu::Document::open_file(kShared + "/fixtures-tr/scan-1sayfa.pdf");
    engine::insert_document_pages(doc, engine::pages_from_images(scans), 1, "");
    return doc.write({});
}

// Wall and processor milliseconds of one measurement.
struct Time {
    double wall = 0;
    double cpu = 0;
};

double cpu_ms() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        for (const timeval& t : {usage.ru_utime, usage.ru_stime})
            total += double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    }
    return total;
}

Time timed(const std::function<void()>& work) {
    const double cpu = cpu_ms();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, cpu_ms() - cpu};
}

void run_bare(const QString& engine, const std::vector<fs::path>& images, const fs::path& folder,
              const std::string& prefix = "bare-") {
    for (std::size_t i = 0; i < images.size(); ++i) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OMP_THREAD_LIMIT", "1");
        process.setProcessEnvironment(environment);
        process.start(engine, {QString::fromStdString(images[i].string()),
                               QString::fromStdString((folder / (prefix + std::to_string(i + 1))).string()), "-l",
                               "tur+eng", "pdf"});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            throw std::runtime_error("tesseract failed: " + process.readAllStandardError().toStdString());
    }
}

bool neutral(const engine::PagePixels& pix) {
    for (int y = 0; y < pix.height; ++y)
        for (int x = 0; x < pix.width; ++x) {
            const unsigned char* p = pix.samples.data() + std::size_t(y) * pix.stride + std::size_t(x) * 3;
            if (p[0] != p[1] || p[0] != p[2])
                return false;
        }
    return true;
}

std::vector<QString> words_of(QString text) {
    text = text.normalized(QString::NormalizationForm_C);
    text.replace(QChar(0x2019), '\'').remove(QChar(0x00AD)).replace(QRegularExpression("-\\s*\\n\\s*"), "");
    std::vector<QString> words;
    for (QString word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
        word.remove(QRegularExpression("^[^\\w]+|[^\\w]+$"));
        if (!word.isEmpty())
            words.push_back(word);
    }
    return words;
}

// The share of the ground truth's words (notes in square brackets left out) found in `text`.
double recall(const QString& truth, const QString& text) {
    std::map<QString, int> found;
    for (const QString& w : words_of(text))
        ++found[w];
    int total = 0, hits = 0;
    for (const QString& w : words_of(QString(truth).remove(QRegularExpression("\\[[^\\]]*\\]")))) {
        ++total;
        if (found[w]-- > 0)
            ++hits;
    }
    return total ? double(hits) / total : 0;
}

QString document_text(const mu::Bytes& pdf) {
    const mu::Document doc = mu::Document::open_bytes(pdf);
    QString text;
    for (int i = 0; i < doc.page_count(); ++i)
        text += QString::fromStdString(engine::page_plain_text(doc, i)) + "\n";
    return text;
}

mu::Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return mu::Bytes(std::istreambuf_iterator<char>(in), {});
}

// One shared scan: velumo-cli's output beside the bare engine on its pages without text.
void compare_on_scan(const QString& engine, const fs::path& file, const fs::path& folder, int runs) {
    const mu::Bytes raw = read_file(file);
    std::vector<fs::path> pictures;
    {
        const mu::Document doc = mu::Document::open_bytes(raw);
        for (int i = 0; i < doc.page_count(); ++i) {
            if (!QString::fromStdString(engine::page_plain_text(doc, i)).trimmed().isEmpty())
                continue;
            const engine::PagePixels page = engine::render_page(doc, i, 200 / 72.0);
            pictures.push_back(folder / ("scan-" + std::to_string(i + 1) + ".png"));
            write_png(pictures.back(), page, neutral(page));
        }
    }
    mu::Bytes written;
    std::vector<double> ours, bare;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(timed([&] {
                           const engine::OcrResult result = engine::ocr_pdf(raw, "tur+eng", true);
                           Session session;
                           session.adopt(mu::Document::open_bytes(raw), std::nullopt, "");
                           session.replace_bytes(result.pdf);
                           written = saved_bytes(session);
                       }).wall);
        bare.push_back(timed([&] { run_bare(engine, pictures, folder, "engine-"); }).wall);
    }
    std::uintmax_t bare_size = 0;
    QString bare_text;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const fs::path out = folder / ("engine-" + std::to_string(i + 1) + ".pdf");
        bare_size += fs::file_size(out);
        bare_text += document_text(read_file(out));
    }
    std::printf("%-24s %9ju %5zu %9.0f %9ju %5.3f %9.0f %9ju", file.filename().string().c_str(),
                std::uintmax_t(raw.size()), pictures.size(), median(ours), std::uintmax_t(written.size()),
                double(written.size()) / double(raw.size()), median(bare), bare_size);
    fs::path truth = file;
    truth.replace_extension(".txt");
    if (fs::exists(truth)) {
        const mu::Bytes t = read_file(truth);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(t.data()), qsizetype(t.size()));
        std::printf("   recall ours %.3f, engine %.3f", recall(text, document_text(written)), recall(text, bare_text));
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    mu::Context mupdf;
    engine::images::start_library();
    const QString engine = QStandardPaths::findExecutable("tesseract");
    if (engine.isEmpty()) {
        std::fprintf(stderr, "tesseract is not on the search path\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / "velumo-bench" / "ocr";
    fs::create_directories(folder);

    const mu::Bytes scanned = scanned_document(folder);
    const mu::Document doc = mu::Document::open_bytes(scanned);
    std::vector<fs::path> rgb, grey;
    for (int i = 0; i < doc.page_count(); ++i) {
        const engine::PagePixels page = engine::render_page(doc, i, 200 / 72.0);
        rgb.push_back(folder / ("page-" + std::to_string(i + 1) + ".png"));
        grey.push_back(folder / ("page-" + std::to_string(i + 1) + "-grey.png"));
        write_png(rgb.back(), page, false);
        write_png(grey.back(), page, true);
    }

    std::vector<Time> ours, bare_rgb, bare_grey;
    std::size_t written = 0;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(timed([&] { written = engine::ocr_pdf(scanned, "tur+eng", false).pdf.size(); }));
        bare_rgb.push_back(timed([&] { run_bare(engine, rgb, folder); }));
        bare_grey.push_back(timed([&] { run_bare(engine, grey, folder); }));
        std::fprintf(stderr,
                     "run %d: ocr_pdf %.0f ms (cpu %.0f), tesseract RGB %.0f ms (cpu %.0f), grey %.0f ms (cpu %.0f)\n",
                     r + 1, ours.back().wall, ours.back().cpu, bare_rgb.back().wall, bare_rgb.back().cpu,
                     bare_grey.back().wall, bare_grey.back().cpu);
    }
    auto wall = [](const std::vector<Time>& times) {
        std::vector<double> w;
        for (const Time& t : times)
            w.push_back(t.wall);
        return median(w);
    };
    auto cpu = [](const std::vector<Time>& times) {
        std::vector<double> c;
        for (const Time& t : times)
            c.push_back(t.cpu);
        return median(c);
    };
    const double o = wall(ours), b = wall(bare_rgb), g = wall(bare_grey);
    std::printf("three scanned pages (%zu bytes written), medians of %d runs; wall ms (processor ms)\n", written, runs);
    std::printf("  ocr_pdf, in parallel           %8.0f (%6.0f)\n", o, cpu(ours));
    std::printf("  tesseract page by page, RGB    %8.0f (%6.0f)   ocr_pdf = %.2fx\n", b, cpu(bare_rgb), o / b);
    std::printf("  tesseract page by page, grey   %8.0f (%6.0f)   ocr_pdf = %.2fx\n", g, cpu(bare_grey), o / g);

    std::printf(
        "\nshared scans, medians of %d runs: input bytes, pages without text, ours (ms, bytes, output/input), "
        "the engine page by page (ms, bytes)\n",
        runs);
    for (const char* name : {"fixtures-tr/scan-1sayfa.pdf", "corpus/scanned/lexmark-jpeg-2p.pdf",
                             "corpus/scanned/lura-mrc-jbig2-8p.pdf", "corpus/scanned/adobescan-ocr.pdf"})
        compare_on_scan(engine, fs::path(kShared) / name, folder, runs);
    return 0;
}
