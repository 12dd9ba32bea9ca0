/*
 * Tests the ocr and compare commands through the built program and reads their results back with
 * other tools: qpdf, poppler and libvips. One ocr test recognises a real scan, while the tests of
 * failed pages and interruption put a small shell script in the engine's place through
 * VELUMO_ROOT, so that its behaviour is known. Those scripted runs depend on the folder layout
 * that layer_engine_root builds. The compare test makes its own inputs with the extract and
 * text-box commands, then checks the summary, the page list and the painted picture.
 */
#include <gtest/gtest.h>

#include <vips/vips8>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/atomic_write.h"
#include "outside_readers.h"
#include "support/scans.h"

namespace velumo::test {
namespace {

namespace fs = std::filesystem;

TEST(OcrCommand, WithoutAnEngineSaysWhyAndWritesNothing) {
    Scratch files;
    // An engine can come from PATH or from the resource root, so both are overridden: PATH is
    // emptied and the root points to a folder that holds no engine.
    const ProcessResult r = cli({"ocr", fixture("scan-1sayfa.pdf"), "-o", files("out.pdf")},
                                {{"PATH", ""}, {"VELUMO_ROOT", files.dir().string()}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "OCR motoru bulunamadı. Türkçe dil paketi de gerekli.\n");
    EXPECT_FALSE(fs::exists(files("out.pdf")));
    // A language that is not accepted counts as a wrong argument, status 2, unlike the missing
    // engine above.
    EXPECT_EQ(cli({"ocr", fixture("scan-1sayfa.pdf"), "--lang", "deu", "-o", files("out.pdf")}).exit_code, 2);
}

// `pdfimages -list` without its two header lines and each line's object number: the images'
// pages, kinds, sizes, colours, encodings and byte counts.
std::vector<std::string> listed_images(const std::string& file) {
    const ProcessResult r = run_process("pdfimages", {"-list", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    std::string line;
    // The condition does the reading, so the body is empty; it also stops early when the output
    // has fewer than two lines.
    for (int header = 0; header < 2 && std::getline(in, line); ++header) {
    }
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(cells), {}};
        // The object number and its generation are words 10 and 11 counted from zero, and more
        // than 11 words means both exist. They are dropped because rewriting a PDF may renumber
        // its objects while the images stay the same.
        if (words.size() > 11)
            words.erase(words.begin() + 10, words.begin() + 12);  // "object ID"
        std::string kept;
        for (const std::string& word : words)
            kept += word + ' ';
        lines.push_back(kept);
    }
    return lines;
}

TEST(OcrCommand, MakesTheScanSearchableInTurkishAndKeepsItsPicture) {
    Scratch files;
    const ProcessResult r = cli({"ocr", fixture("scan-1sayfa.pdf"), "-o", files("out.pdf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Progress goes to stderr, and the exact comparison also shows that no warning was printed
    // beside it.
    EXPECT_EQ(r.err, "0/1\n1/1\n");
    expect_qpdf_clean(files("out.pdf"));
    const std::string text = poppler_text(files("out.pdf"), 1);
    for (const char* words : {"ÇAMLIKÖY BELEDİYESİ", "Yeşilırmak Parkı'nın", "Iğdır,", "Şükrü Ilıcak", "Çığır Sok.",
                              "Ek: İmza listesi (6 sayfa)"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
    EXPECT_EQ(listed_images(files("out.pdf")), listed_images(fixture("scan-1sayfa.pdf")));
    // The output may grow by a tenth: a scan of 1,000,000 bytes may reach 1,100,000. The
    // multiplication has to come first, since 11 / 10 alone is 1 in integers.
    EXPECT_LE(fs::file_size(files("out.pdf")), fs::file_size(fixture("scan-1sayfa.pdf")) * 11 / 10);
}

// A resource root whose own engine hands back a text layer for every page, after `first`.
std::string layer_engine_root(const Scratch& files, const std::string& first = "") {
    const fs::path home = files.dir() / "root" / "assets" / "ocr";
    fs::create_directories(home / "tessdata");
    // The script never reads these language files, so one letter is enough content; they only have
    // to exist.
    for (const char* language : {"tur", "eng"})
        std::ofstream(home / "tessdata" / (std::string(language) + ".traineddata")) << "x";
    write_file_atomically(files("layer.pdf"), text_layer_pdf());
    // Tesseract takes the image first and the output name without its ending second, hence
    // "$2.pdf". The text in first runs before the copy and can prevent it. The path stands in
    // single quotes, so it must not contain one itself.
    std::ofstream(home / "tesseract") << "#!/bin/sh\n" << first << "\ncp '" << files("layer.pdf") << "' \"$2.pdf\"\n";
    // A new file is not executable, and the script could not be started without this. The stream
    // above was a temporary, so the script is already written and closed.
    fs::permissions(home / "tesseract", fs::perms::owner_all);
    return (files.dir() / "root").string();
}

TEST(OcrCommand, SucceedsOnlyWhenAPageWasReadAndNamesThoseThatWereNot) {
    Scratch files;
    const std::map<std::string, std::string> env = {{"VELUMO_ROOT", layer_engine_root(files)}};
    // One page the scripted engine can answer for and one whose picture cannot be decoded, so a
    // single run has both a success and a failure.
    write_file_atomically(files("karma.pdf"), scans({Scan::vector_drawing, Scan::undecodable}));
    const ProcessResult some = cli({"ocr", files("karma.pdf"), "--all", "-o", files("out.pdf")}, env);
    EXPECT_EQ(some.exit_code, 0) << some.err;
    // The unreadable page still advances the progress to 2/2, and the closing line names it by its
    // number counted from one.
    EXPECT_EQ(some.err, "0/2\n1/2\n2/2\nMetin tanıma tamamlandı; 1 sayfa okunamadı (sayfa 2).\n");
    EXPECT_EQ(poppler_text(files("out.pdf"), 1), "KATMAN");
    EXPECT_EQ(listed_images(files("out.pdf")), listed_images(files("karma.pdf")));

    write_file_atomically(files("bozuk.pdf"), scans({Scan::undecodable}));
    const ProcessResult none = cli({"ocr", files("bozuk.pdf"), "--all", "-o", files("yok.pdf")}, env);
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.err, "0/1\n1/1\nMetin tanınamadı; 1 sayfa okunamadı (sayfa 1).\n");
    EXPECT_FALSE(fs::exists(files("yok.pdf")));
}

// Ended by SIGTERM while the engine runs: the engine goes with it, and so does every file.
TEST(OcrCommand, AnInterruptedRunLeavesNothingBehind) {
    Scratch files;
    // The run gets a temporary folder of its own, so whatever is found there afterwards was left
    // by this run.
    const fs::path temp = files.dir() / "tmp";
    fs::create_directories(temp);
    // $$ is the shell's process number, and exec replaces the shell while keeping that number, so
    // the file names the sleeping process itself. The copy after it is never reached.
    const std::string root = layer_engine_root(files, "echo $$ > '" + files("engine.pid") + "'\nexec sleep 600");
    write_file_atomically(files("tarama.pdf"), scans({Scan::vector_drawing}));
    // Started through QProcess because the test has to send a signal while the command is still
    // running.
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELUMO_ROOT", QString::fromStdString(root));
    environment.insert("TMPDIR", QString::fromStdString(temp.string()));
    run.setProcessEnvironment(environment);
    run.start(VELUMO_CLI,
              {"ocr", QString::fromStdString(files("tarama.pdf")), "-o", QString::fromStdString(files("out.pdf"))});
    ASSERT_TRUE(run.waitForStarted());
    // The engine writes its number when it has started: the latch this test waits on.
    long long engine = 0;
    // While the file does not exist the read fails and engine stays 0, so the loop tries again
    // every 10 ms for up to a minute.
    for (QDeadlineTimer deadline(60'000); engine == 0 && !deadline.hasExpired(); QThread::msleep(10))
        std::ifstream(files("engine.pid")) >> engine;
    ASSERT_GT(engine, 0);
    // Temporary files must exist at this moment, or finding the folder empty after the signal
    // would prove nothing.
    ASSERT_FALSE(fs::is_empty(temp));
    kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(60'000));
    // Qt reports a process ended by a signal as CrashExit, so the command must still die of the
    // SIGTERM after cleaning up, not exit with a status.
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(fs::is_empty(temp));
    // Killed before the command ended; the system may take a moment to reap it (or leave a zombie
    // under an init that reaps nothing), so the test waits for it to stop running.
    const auto running = [engine] {
        // The file starts like "123 (sleep) S", so the third word is the state and Z marks a
        // zombie. Once the process is gone the file cannot be opened, the reads fail and the
        // result is false.
        std::ifstream stat("/proc/" + std::to_string(engine) + "/stat");
        std::string pid, name, state;
        return stat >> pid >> name >> state && state != "Z";
    };
    bool stopped = false;
    for (QDeadlineTimer deadline(60'000); !stopped && !deadline.hasExpired(); QThread::msleep(10))
        stopped = !running();
    EXPECT_TRUE(stopped) << "the engine was stopped";
    EXPECT_FALSE(fs::exists(files("out.pdf")));
}

// The share of a picture area's pixels painted in the mark colour.
double marked_share(const vips::VImage& picture, int x0, int y0, int x1, int y1) {
    // extract_area takes a corner with a width and height, so the second corner is converted;
    // libvips throws if the area reaches outside the picture.
    const vips::VImage area = picture.extract_area(x0, y0, x1 - x0, y1 - y0);
    // A libvips comparison gives 255 where it holds and 0 elsewhere, so the three bands combined
    // with & leave 255 only where all of them match.
    const vips::VImage red = (area[0] == 214) & (area[1] == 48) & (area[2] == 48);
    // The average over 255 is the share of matching pixels: a quarter painted gives 63.75, hence
    // 0.25.
    return red.avg() / 255.0;
}

TEST(CompareCommand, SummarisesListsAndPaintsTheDifferences) {
    Scratch files;
    const std::string book = (shared_dir() / "corpus" / "large" / "freeculture-352p.pdf").string();
    ASSERT_EQ(cli({"extract", book, "--ranges", "1-5", "-o", files("five.pdf")}).exit_code, 0);
    ASSERT_EQ(cli({"extract", book, "--ranges", "1-3", "-o", files("three.pdf")}).exit_code, 0);
    ASSERT_EQ(cli({"text-box", files("five.pdf"), "--page", "2", "--rect", "100,100,400,160", "--text",
                   "Eklenen kutu İĞDIR", "--size", "24", "-o", files("boxed.pdf")})
                  .exit_code,
              0);

    const ProcessResult same = cli({"compare", files("five.pdf"), files("five.pdf")});
    EXPECT_EQ(same.out,
              "Açık belge 5 sayfa, diğer belge 5 sayfa. Görünür fark: 0 sayfa. Ortak sayfalarda belirgin fark yok.\n");
    const ProcessResult shorter = cli({"compare", files("five.pdf"), files("three.pdf")});
    EXPECT_EQ(shorter.out,
              "Açık belge 5 sayfa, diğer belge 3 sayfa. Görünür fark: 0 sayfa. Sayfa sayıları farklı. Ortak sayfalarda "
              "belirgin fark yok.\n");

    const ProcessResult boxed = cli({"compare", files("boxed.pdf"), files("five.pdf"), "--diff-dir", files("fark")});
    ASSERT_EQ(boxed.exit_code, 0) << boxed.err;
    // The summary is followed by the number of each differing page on its own line, here just page
    // 2.
    EXPECT_EQ(boxed.out, "Açık belge 5 sayfa, diğer belge 5 sayfa. Görünür fark: 1 sayfa.\n2\n");
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(files("fark")))
        written.push_back(entry.path().filename().string());
    // Only the differing page gets a picture, named with its number padded to three digits.
    ASSERT_EQ(written, std::vector<std::string>{"fark-002.png"});
    // Red where the box's text is (page points × 0.9), nowhere else.
    const vips::VImage picture = vips::VImage::new_from_file(files("fark/fark-002.png").c_str());
    // The box from 100,100 to 400,160 becomes 90,90 to 360,144 at 0.9. Letters cover only a small
    // part of it, so a share above 0.02 is enough.
    EXPECT_GT(marked_share(picture, 90, 90, 360, 144), 0.02);
    // This area starts 6 pixels below the box and the next one ends 5 above it, which leaves room
    // for the blurred edges of the letters.
    EXPECT_EQ(marked_share(picture, 0, 150, picture.width(), picture.height()), 0);
    EXPECT_EQ(marked_share(picture, 0, 0, picture.width(), 85), 0);
}

}  // namespace
}  // namespace velumo::test
