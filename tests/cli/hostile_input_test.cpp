/*
 * Runs the command line program as a child process on damaged, oversized or misaddressed input and
 * judges it from outside, by exit code, the first line of stderr and the output file. Inputs come
 * from the shared corpus or are written into a scratch directory first. Within a test the commands
 * share one output path, so a file left by one command is still there for the next. Status 1
 * stands for input that cannot be processed and status 2 for arguments that are refused. Two tests
 * also reopen what was written, to check page counts and annotation bounds.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "mupdf/document.h"
#include "mupdf/guard.h"
#include "support/hostile_files.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

namespace fs = std::filesystem;

// The empty third argument is the text for standard input, so a command run through here has
// nothing to read there.
test::ProcessResult run_cli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return test::run_process(VELUMO_CLI, args, {}, env);
}

std::string corpus(const std::string& file) { return (test::shared_dir() / "corpus" / file).string(); }

// Without a newline, find returns npos and substr gives back the whole text, so an unterminated
// message still compares; empty text gives an empty line.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Every command that reads pages, on each file made to attack a reader: a Turkish line and exit 0
// or 1, within the time a process is given, never a signal. One test per file, so that they run
// side by side; the commands run on the small stack the files are made for.
class CraftedFile : public testing::TestWithParam<test::HostileFile> {};

TEST_P(CraftedFile, EndsInAnAnswerNeverASignal) {
    const auto dir = test::scratch_dir();
    const std::string out = (dir / "cikti.pdf").string();
    const std::string path = test::write_hostile(dir, GetParam()).string();
    const std::vector<std::vector<std::string>> commands = {
        {"info", path},
        {"words", path, "--page", "1"},
        {"search", path, "Sayfa"},
        {"rotate", path, "--delta", "90", "-o", out},
        {"duplicate", path, "--page", "1", "-o", out},
        {"extract", path, "--ranges", "1", "-o", out},
        {"rect", path, "--page", "1", "--rect", "10,10,50,50", "-o", out},
    };
    for (const auto& args : commands) {
        // This calls run_process directly because run_cli has no parameter for the stack size, the
        // last argument here.
        const auto r = test::run_process(VELUMO_CLI, args, {}, {}, {}, test::kHostileStackBytes);
        // The trace adds the command and its stderr to any failure below, which would otherwise
        // name only the crafted file.
        SCOPED_TRACE(args[0] + ": " + r.err);
        EXPECT_FALSE(r.crashed);
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code;
        // Only a failure owes the user a message. The wording is left open here, as it differs
        // with the file and the command; the table of failures further down compares exact lines.
        if (r.exit_code == 1) {
            EXPECT_FALSE(first_line(r.err).empty());
        }
    }
}

// Adds to the shared list a file made with the count 2147483647, the largest value of a signed
// 32-bit int, where adding one page more would overflow. The list is built when gtest registers
// the parameterised tests, before any test body runs.
std::vector<test::HostileFile> crafted_files() {
    auto files = test::hostile_files();
    files.push_back(test::lying_page_count(2'147'483'647));
    return files;
}

INSTANTIATE_TEST_SUITE_P(HostileInput, CraftedFile, testing::ValuesIn(crafted_files()),
                         [](const testing::TestParamInfo<test::HostileFile>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so a-b becomes a_b. Two files whose names differ only in that
                             // character would collide, and gtest stops at registration on a
                             // duplicate.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A bookmark or a field that loops once crashed or froze these; each now gives its pages.
TEST(HostileInput, LoopingTreesLeaveEveryPageOperationItsPages) {
    const auto dir = test::scratch_dir();
    const std::string out = (dir / "cikti.pdf").string();
    for (const test::HostileFile& file : {test::bookmark_loop(), test::field_parent_loop()}) {
        const std::string path = test::write_hostile(dir, file).string();
        struct Case {
            std::vector<std::string> args;
            // The page count expected in the output; 0 marks a command that writes no file, so
            // nothing is opened for it.
            int pages;
        };
        // The expected counts assume two pages in the input: deleting page 2 leaves 1, extracting
        // page 2 gives 1, and the order 2,1 keeps both.
        for (const Case& c : std::vector<Case>{{{"delete-pages", path, "--pages", "2", "-o", out}, 1},
                                               {{"extract", path, "--ranges", "2", "-o", out}, 1},
                                               {{"reorder", path, "--order", "2,1", "-o", out}, 2},
                                               {{"info", path}, 0}}) {
            const auto r = run_cli(c.args);
            SCOPED_TRACE(file.name + " " + c.args[0] + ": " + r.err);
            // An assertion that ends the test, because after a failed command the output path may
            // be absent or still hold the previous command's file.
            ASSERT_EQ(r.exit_code, 0);
            if (c.pages) {
                EXPECT_EQ(mu::Document::open_file(out).page_count(), c.pages);
            }
        }
    }
}

// The user's line is Turkish; what the library said, if anything, follows on a second line.
TEST(HostileInput, FailuresAreToldInTurkishWithTheLibrarysWordsBelow) {
    const auto dir = test::scratch_dir();
    const std::string out = (dir / "cikti.pdf").string();
    const std::string one_page = corpus("text/latex-minimal.pdf");
    const std::string huge = test::write_hostile(dir, test::huge_image()).string();
    const std::string empty = (dir / "bos.png").string();
    std::ofstream(empty).close();
    const std::string text = (dir / "metin.pdf").string();
    std::ofstream(text) << "Bu bir PDF degil.\n";
    const std::string missing = (dir / "yok.png").string();
    // 40000 × 40000 is 1600 million pixels, sixteen times the limit that the message names.
    const std::string huge_size = " (40000 × 40000 piksel; en çok 100 milyon piksel).";
    // Inputs that are no files: reading a pipe would wait for a writer for ever.
    const std::string pipe = (dir / "kanal.pdf").string();
    // Without the pipe its rows would meet a missing file and fail for another reason, so the test
    // stops here if it cannot be made.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = (dir / "klasor.pdf").string();
    // The directory carries a .pdf name, so the ending alone does not tell it from a document.
    fs::create_directories(folder);
    const std::string empty_cert = (dir / "bos.p12").string();
    std::ofstream(empty_cert).close();
    const std::string no_cert = (dir / "yok.p12").string();
    const std::string damaged = test::write_hostile(dir, test::damaged_png()).string();
    const std::string huge_page = test::write_hostile(dir, test::huge_image_page()).string();

    struct Case {
        std::vector<std::string> args;
        // The exact first line of stderr, without its newline.
        std::string line;
        bool detail;  // a second line with the library's words
    };
    // Every row must fail with status 1 and must not create the output file. A row needs at least
    // two arguments, because the trace in the loop reads args[1].
    const std::vector<Case> cases = {
        {{"info", (dir / "yok.pdf").string()}, "Dosya bulunamadı: " + (dir / "yok.pdf").string(), false},
        {{"info", text}, "Bu dosya bir PDF değil ya da onarılamayacak kadar bozuk.", true},
        {{"from-images", missing, "-o", out}, "Resim dosyası bulunamadı: " + missing, false},
        {{"from-images", empty, "-o", out}, "Resim okunamadı: " + empty, true},
        {{"from-images", huge, "-o", out}, "Resim çok büyük: " + huge + huge_size, false},
        {{"from-images", damaged, "-o", out}, "Resim okunamadı: " + damaged, true},  // libvips' warning below
        // Its pixels under the area would be decoded whole: 400 million.
        {{"redact", huge_page, "--page", "1", "--rect", "100,100,200,200", "-o", out},
         "Resim çok büyük (20000 × 20000 piksel; en çok 100 milyon piksel).",
         false},
        {{"image", one_page, "--page", "1", "--rect", "10,10,200,200", "--image", huge, "-o", out},
         "Resim çok büyük (40000 × 40000 piksel; en çok 100 milyon piksel).",
         false},
        {{"image", one_page, "--page", "1", "--rect", "10,10,200,200", "--image", missing, "-o", out},
         "Resim dosyası bulunamadı: " + missing,
         false},
        {{"rotate", corpus("damaged/no-page-tree.pdf"), "--delta", "90", "-o", out}, "Belgede sayfa yok.", false},
        {{"duplicate", one_page, "--page", "2", "-o", out}, "Sayfa 2 bu belgede yok.", false},
        {{"note", one_page, "--page", "0", "--at", "10,10", "--text", "x", "-o", out},
         "Sayfa 0 bu belgede yok.",
         false},
        {{"print-pdf", corpus("damaged/no-page-tree.pdf"), "-o", out}, "Belgede sayfa yok.", false},
        {{"info", pipe}, "Bu bir dosya değil: " + pipe, false},
        {{"rotate", pipe, "--delta", "90", "-o", out}, "Bu bir dosya değil: " + pipe, false},
        {{"compare", one_page, pipe}, "Bu bir dosya değil: " + pipe, false},
        {{"sign", one_page, "--cert", empty_cert, "-o", out},
         "Sertifika açılamadı. Dosyayı ve parolayı kontrol edin.",
         false},
        {{"sign", pipe, "--cert", empty_cert, "-o", out}, "Bu bir dosya değil: " + pipe, false},
        {{"sign", one_page, "--cert", pipe, "-o", out}, "Bu bir dosya değil: " + pipe, false},
        {{"sign", one_page, "--cert", no_cert, "-o", out}, "Dosya bulunamadı: " + no_cert, false},
        {{"from-images", pipe, "-o", out}, "Bu bir dosya değil: " + pipe, false},
        {{"info", folder}, "Bu bir dosya değil: " + folder, false},
    };
    for (const Case& c : cases) {
        const auto r = run_cli(c.args, {{"VELUMO_CERT_PASSWORD", ""}});
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + ": " + r.err);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(first_line(r.err), c.line);
        // Takes what follows the first newline: "A\n" leaves nothing and "A\nB\n" leaves "B\n".
        // With no newline, npos + 1 wraps to 0 and the whole text counts as the rest.
        const std::string rest = r.err.substr(std::min(r.err.size(), r.err.find('\n') + 1));
        // Compared in both directions: a row marked false fails if anything follows the first
        // line, and a row marked true fails if nothing does.
        EXPECT_EQ(!rest.empty(), c.detail);
        // All rows share this path, so a file left by one row fails the rows after it too; the
        // first failure reported is the one to look at.
        EXPECT_FALSE(fs::exists(out));
    }
}

// Other readers count all twenty pages of the file with one damaged object header; so do info and
// what rotate writes.
TEST(HostileInput, AFileWithADamagedObjectHeaderKeepsEveryPage) {
    const auto dir = test::scratch_dir();
    const std::string path = test::write_hostile(dir, test::damaged_object_header()).string();
    const std::string out = (dir / "cikti.pdf").string();
    const auto info = run_cli({"info", path});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_EQ(first_line(info.out), "Sayfa sayısı: 20");
    const auto rotated = run_cli({"rotate", path, "--delta", "90", "-o", out});
    ASSERT_EQ(rotated.exit_code, 0) << rotated.err;
    // qpdf counts the pages independently, so the result does not rest on the program's own
    // reading of its output.
    EXPECT_EQ(test::run_process("qpdf", {"--show-npages", out}).out, "20\n");
    const std::string text = test::run_process("pdftotext", {out, "-"}).out;
    // The newline in the searched text matters: without it, "Sayfa 1" would also be found in
    // "Sayfa 10" and a lost first page would go unseen.
    for (int number = 1; number <= 20; ++number)
        EXPECT_NE(text.find("Sayfa " + std::to_string(number) + "\n"), std::string::npos) << number;
}

// Coordinates far off the page are a slip on the command line; a rectangle partly off it is
// written as the part on it, so that no reader meets numbers it cannot hold.
TEST(HostileInput, RectanglesFarOffThePageAreRefusedAndOthersKeptOnIt) {
    const auto dir = test::scratch_dir();
    const std::string out = (dir / "cikti.pdf").string();
    const std::string one_page = corpus("text/latex-minimal.pdf");
    // These values fit in a float, whose largest value is about 3.4e38, so converting them to
    // numbers would not be enough to reject them.
    const std::string far = "1e30,1e30,1e31,1e31";
    for (const char* command : {"text-box", "redact", "rect", "highlight", "add-field"}) {
        std::vector<std::string> args = {command, one_page, "--page", "1", "--rect", far, "-o", out};
        // Passing the text keeps a missing --text from being a possible cause of the status 2
        // expected below.
        if (std::string(command) == "text-box")
            args.insert(args.end(), {"--text", "Merhaba"});
        const auto r = run_cli(args);
        EXPECT_EQ(r.exit_code, 2) << command << ": " << r.err;
        EXPECT_FALSE(r.crashed) << command;
        EXPECT_FALSE(fs::exists(out)) << command;
    }
    // One bad coordinate is enough: the first point is ordinary and only the x of the second is
    // out of range.
    EXPECT_EQ(run_cli({"ink", one_page, "--page", "1", "--points", "10,10;-1e30,5", "-o", out}).exit_code, 2);

    // The rectangle hangs 100 points over two sides of a page that starts at 0,0, so the part to
    // be kept runs from 0 to 100 each way.
    const auto r = run_cli({"rect", one_page, "--page", "1", "--rect", "-100,-100,100,100", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    mu::Document doc = mu::Document::open_file(out);
    auto page = doc.load_page(0);
    // Takes the page's first annotation as the one just written, which holds only while the input
    // page has none of its own. MuPDF raises errors with longjmp, which runs no destructors, so
    // the lambda handles plain values only.
    const fz_rect written =
        mu::call([&](fz_context* ctx) noexcept { return pdf_annot_rect(ctx, pdf_first_annot(ctx, page.get())); });
    const fz_rect bounds =
        mu::call([&](fz_context* ctx) noexcept { return pdf_bound_page(ctx, page.get(), FZ_CROP_BOX); });
    EXPECT_GE(written.x0, bounds.x0 - 2);  // the border's half width may stand out
    EXPECT_GE(written.y0, bounds.y0 - 2);
    // The requested edge at 100 plus the same margin of 2 for the border.
    EXPECT_LE(written.x1, 102);
    EXPECT_LE(written.y1, 102);
}

}  // namespace
}  // namespace velumo
