/*
 * Runs the annotation commands on real PDF files and checks what they write with independent
 * readers: MuPDF, poppler's tools and qpdf. Every test works in its own scratch folder, and
 * commands are chained by giving one's output file to the next. Commands that add or move an
 * annotation print its object number, which is passed on as --xref. Regions are given in page
 * points with y growing downwards, and text, pixels and vector paths are looked up within them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_common.h"
#include "engine/text/text_extraction.h"
#include "outside_readers.h"
#include "support/pdf_objects.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;
using test::number_list;

const std::string TURKISH = "Iğdır, Şanlıurfa, İzmir, ağaç, öğün";
// Empty space at the foot of lo-rapor.pdf's first page, and a box in its left part.
const Rect FOOT{60, 752, 540, 790};
// Ends at 340 so that a move by 200 points still fits: the box then spans 260 to 540, the right
// edge of FOOT.
const Rect BOX{60, 752, 340, 790};

std::string rect_arg(const Rect& r) { return number_list({r.x0, r.y0, r.x1, r.y1}); }

// Binary PPM or PGM as pdfimages writes it: width, height, channels and samples.
struct Raster {
    int width = 0, height = 0, channels = 0;
    std::string samples;
    // The samples lie row by row, so in a 1200 wide image with 3 channels pixel (720, 10) starts
    // at (10 * 1200 + 720) * 3 = 38160. The cast comes first to do the product in size_t. A start
    // beyond the samples makes substr() throw.
    std::string pixel(int x, int y) const {
        return samples.substr((static_cast<std::size_t>(y) * width + x) * channels, static_cast<std::size_t>(channels));
    }
};

// A missing file leaves the sizes 0 and the samples empty, so callers must check the size before
// they ask for pixels.
Raster read_raster(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    Raster r;
    int max = 0;
    in >> magic >> r.width >> r.height >> max;
    // Exactly one whitespace byte ends the header. Skipping more, as >> would, could swallow
    // samples whose values happen to be those of spaces or line ends.
    in.get();
    r.channels = magic == "P6" ? 3 : 1;
    r.samples.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

TEST(TextBoxCommand, TurkishLettersShowInEveryReader) {
    const test::Scratch files;
    const std::string out = files("kutu.pdf");
    const auto made = cli({"text-box", fixture("lo-rapor.pdf"), "--page", "1", "--rect", rect_arg(BOX), "--text",
                           TURKISH, "--size", "12", "--color", "0.6,0,0", "-o", out});
    const std::string xref = test::printed_xref(made);
    test::expect_qpdf_clean(out);

    // MuPDF extracts exactly the letters; poppler too; both draw them inside the box.
    mu::Document doc = mu::Document::open_file(out);
    bool found = false;
    // The whole line must equal the text, so a lost or replaced letter fails, and its origin must
    // lie in the box.
    for (const test::ShownLine& line : test::shown_lines(doc, 0))
        found = found || (line.text == TURKISH && BOX.contains(line.origin));
    EXPECT_TRUE(found);
    // FOOT is wider than the box, so text that ran out on the right would be seen here as well.
    EXPECT_EQ(test::poppler_text(out, 1, FOOT), TURKISH);
    EXPECT_GT(test::poppler_dark_pixels(out, 1, BOX), 300);
    EXPECT_GT(test::inked_pixels(doc, 0, BOX), 300);
    auto page = doc.load_page(0);
    EXPECT_TRUE(engine::annot_by_xref(page.get(), std::stoi(xref)));

    // New text keeps the stored size and colour; a move prints the box's number in the new file.
    const std::string updated = files("yeni.pdf");
    // The number printed for the first file is used here and again for the move, so an update has
    // to leave it unchanged.
    ASSERT_EQ(
        cli({"update-text-box", out, "--page", "1", "--xref", xref, "--text", "Çığ düştü", "-o", updated}).exit_code,
        0);
    EXPECT_EQ(test::poppler_text(updated, 1, FOOT), "Çığ düştü");
    const std::string moved = files("tasindi.pdf");
    const std::string moved_xref = test::printed_xref(
        cli({"move-annot", updated, "--page", "1", "--xref", xref, "--dx", "200", "--dy", "0", "-o", moved}));
    // Text that began at 60 now begins at 260 or beyond, so the strip up to 255 must be empty
    // while FOOT still holds the text.
    EXPECT_EQ(test::poppler_text(moved, 1, {60, 752, 255, 790}), "");
    EXPECT_EQ(test::poppler_text(moved, 1, FOOT), "Çığ düştü");
    for (const test::ShownLine& line : test::shown_lines(mu::Document::open_file(moved), 0)) {
        if (line.text == "Çığ düştü") {
            // The 0.6 red given at the start is 0.6 * 255 = 153, or 0x99. Reading it from the
            // moved file shows that it survived both the update and the move.
            EXPECT_EQ(line.color, 0x990000u);
        }
    }
    const std::string deleted = files("silindi.pdf");
    ASSERT_EQ(cli({"delete-annot", moved, "--page", "1", "--xref", moved_xref, "-o", deleted}).exit_code, 0);
    EXPECT_EQ(test::poppler_text(deleted, 1, FOOT), "");
}

TEST(RedactCommand, RemovesCoveredTextPixelsAndDrawingsOfARealReport) {
    const test::Scratch files;
    // Crosses the table's number column (text, ruled lines, the shaded header) and the chart (a PNG).
    const Rect area{330, 355, 420, 560};
    const std::string in = fixture("lo-rapor.pdf");
    const std::string out = files("karartildi.pdf");
    const auto r = cli({"redact", in, "--page", "1", "--rect", rect_arg(area), "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    test::expect_qpdf_clean(out);

    const std::string before = test::poppler_text(in, 1);
    const std::string after = test::poppler_text(out, 1);
    for (const char* covered : {"Adet", "1.214", "437"}) {
        // The word must be found in the input first; otherwise its absence from the output would
        // prove nothing.
        EXPECT_NE(before.find(covered), std::string::npos) << covered;
        EXPECT_EQ(after.find(covered), std::string::npos) << covered;
    }
    for (const char* outside : {"Oran", "%33", "Çocuk edebiyatı", "Aylara göre ziyaretçi sayısı"})
        EXPECT_NE(after.find(outside), std::string::npos) << outside;

    // The chart stays, with the covered pixels made one plain colour.
    const auto dir = files.dir();
    // pdfimages takes a name prefix and numbers what it extracts, so the first image of page 1
    // becomes resim-000.ppm.
    ASSERT_EQ(test::run_process("pdfimages", {"-f", "1", "-l", "1", out, (dir / "resim").string()}).exit_code, 0);
    const Raster chart = read_raster(dir / "resim-000.ppm");
    ASSERT_EQ(chart.width, 1200);
    ASSERT_EQ(chart.height, 500);
    // The image spans x 113.4..481.9 and y 495.6..649.2 on the page: 3.256 pixels a point.
    std::set<std::string> covered, open;
    // The area covers the image's columns from (330 - 113.4) * 3.256, about 705, to about 998, and
    // its rows down to (560 - 495.6) * 3.256, about 210. The samples stay some pixels inside those
    // edges, and the second loop starts at row 250, clear of them.
    for (int y = 10; y < 200; y += 7)
        for (int x = 720; x < 980; x += 7)
            covered.insert(chart.pixel(x, y));
    for (int y = 250; y < 480; y += 7)
        for (int x = 720; x < 980; x += 7)
            open.insert(chart.pixel(x, y));
    EXPECT_EQ(covered.size(), 1u);
    // More than one colour below the area shows that the rest of the chart was not blanked along
    // with it.
    EXPECT_GT(open.size(), 1u);

    // The header cell wholly inside is gone; the rules crossing the area stay.
    mu::Document before_doc = mu::Document::open_file(in);
    mu::Document after_doc = mu::Document::open_file(out);
    auto count = [](const std::vector<Rect>& boxes, auto test) {
        return std::count_if(boxes.begin(), boxes.end(), test);
    };
    // Wholly inside, and not the black box painted over the area.
    auto inside = [&](const Rect& r) {
        // The area measures 90 by 205, or 18450 square points, so a path of 16605 or more is taken
        // for the painted box and left out.
        return r.x0 >= area.x0 && r.x1 <= area.x1 && r.y0 >= area.y0 && r.y1 <= area.y1 && r.area() < 0.9 * area.area();
    };
    // Only paths over 300 points wide count. The area is 90 wide, so these are the long rules that
    // run out of it.
    auto crossing = [&](const Rect& r) { return r.overlaps(area) && !inside(r) && r.width() > 300; };
    const auto old_paths = engine::vector_path_boxes(before_doc, 0);
    const auto new_paths = engine::vector_path_boxes(after_doc, 0);
    EXPECT_GT(count(old_paths, inside), 0);
    EXPECT_EQ(count(new_paths, inside), 0);
    EXPECT_GT(count(old_paths, crossing), 0);
    // The rules must be equal in number before and after, which fails if one is dropped or split
    // into shorter pieces.
    EXPECT_EQ(count(new_paths, crossing), count(old_paths, crossing));
}

TEST(ImageCommand, AThinImageKeepsItsShapeAndThePagesTheirNumber) {
    const test::Scratch files;
    const std::string out = files("damga.pdf");
    const std::string image = (test::shared_dir() / "fixtures-tr/images/serit-1000x10.png").string();
    const std::string xref = test::printed_xref(cli(
        {"image", fixture("lo-rapor.pdf"), "--page", "1", "--rect", "100,600,200,700", "--image", image, "-o", out}));
    test::expect_qpdf_clean(out);
    mu::Document doc = mu::Document::open_file(out);
    EXPECT_EQ(doc.page_count(), 2);
    auto page = doc.load_page(0);
    auto stamp = engine::annot_by_xref(page.get(), std::stoi(xref));
    ASSERT_TRUE(stamp);
    // The image is 100 times as wide as high, so at the full width of 100 points it is 1 point
    // high by its own ratio. The rectangle expected is 8 high and centred on 650, the middle of
    // the 600 to 700 asked for.
    test::expect_near(engine::annot_rect(stamp.get()), {100, 646, 200, 654}, 0.01);
    const auto images = test::run_process("pdfimages", {"-list", "-f", "1", "-l", "1", out});
    // The width and height columns of the listing show that the image is stored with its own 1000
    // by 10 pixels, not resampled to its size on the page.
    EXPECT_NE(images.out.find("1000    10"), std::string::npos) << images.out;
    EXPECT_GT(test::poppler_dark_pixels(out, 1, {100, 646, 200, 654}), 100);
}

// Every command once, each on the last one's output, from a protected file: each output passes
// qpdf's check and keeps the protection, and the printed numbers find the objects in it.
TEST(AnnotationCommands, ChainOnAProtectedFile) {
    const test::Scratch files;
    const std::map<std::string, std::string> password{{"VELUMO_PASSWORD", "kullanici"}};
    std::string current = fixture("enc-aes256-kullanici-sahip.pdf");
    int step = 0;
    // Completes a command with the latest file as input, right after its name, and a new numbered
    // file as output. It then makes that output the input of the next step and returns what was
    // printed.
    auto run = [&](std::vector<std::string> args) {
        const std::string out = files("adim" + std::to_string(++step) + ".pdf");
        args.insert(args.begin() + 1, current);
        args.insert(args.end(), {"-o", out});
        const auto r = cli(args, password);
        EXPECT_EQ(r.exit_code, 0) << args[0] << ": " << r.err;
        test::expect_qpdf_clean(out, "kullanici");
        // Without a password qpdf must fail on the output. Together with the check just above,
        // which gives the password, this tells a protected file from a broken one.
        EXPECT_NE(test::run_process("qpdf", {"--check", out}).exit_code, 0) << args[0] << ": not protected";
        current = out;
        std::string printed = r.out;
        // The line end is removed so that the number can be passed on as an argument. Commands
        // that print nothing return an empty string.
        while (!printed.empty() && printed.back() == '\n')
            printed.pop_back();
        return printed;
    };
    // A printed number holds for the file that command wrote, so each is used right away.
    run({"highlight", "--page", "1", "--rect", "100,230,300,250"});
    run({"underline", "--page", "1", "--rect", "100,260,300,280"});
    run({"strike", "--page", "1", "--rect", "100,290,300,310"});
    const std::string square = run({"rect", "--page", "1", "--rect", "60,752,300,790"});
    run({"move-annot", "--page", "1", "--xref", square, "--dx", "20", "--dy", "0"});
    const std::string ink = run({"ink", "--page", "1", "--points", "60,760;120,780;180,765"});
    run({"move-annot", "--page", "1", "--xref", ink, "--dx", "0", "--dy", "-10"});
    const std::string note = run({"note", "--page", "2", "--at", "500,60", "--text", "Bakılacak"});
    run({"delete-annot", "--page", "2", "--xref", note});
    run({"redact", "--page", "2", "--rect", "60,60,300,120"});
    EXPECT_EQ(step, 10);

    mu::Document doc = mu::Document::open_file(current);
    // The document has to be unlocked before its pages can be loaded.
    ASSERT_TRUE(doc.authenticate("kullanici"));
    auto first = doc.load_page(0);
    // Moving must leave the square and the ink in their places in the list. On page 2 the note was
    // deleted, and the redaction must leave no annotation of its own behind.
    EXPECT_EQ(test::annotation_subtypes(first.get()),
              (std::vector<std::string>{"Highlight", "Underline", "StrikeOut", "Square", "Ink"}));
    auto second = doc.load_page(1);
    EXPECT_TRUE(test::annotation_subtypes(second.get()).empty());
}

TEST(AnnotationCommands, FailuresExplainThemselvesAndWriteNothing) {
    const test::Scratch files;
    const std::string in = fixture("lo-rapor.pdf");
    const std::string out = files("olmamali.pdf");
    // An empty message means that only the exit status is compared. Status 1 stands for a request
    // that cannot be carried out and 2 for arguments that cannot be read, such as the rectangle
    // with three numbers.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The image case passes the PDF itself as the picture, and page 3 is one past the end of the
    // two-page report.
    const std::vector<Case> cases = {
        {{"move-annot", in, "--page", "1", "--xref", "99999", "--dx", "5", "--dy", "5"}, 1, "Nesne bulunamadı.\n"},
        {{"delete-annot", in, "--page", "1", "--xref", "99999"}, 1, "Seçili öğe bulunamadı.\n"},
        {{"update-text-box", in, "--page", "1", "--xref", "4", "--text", "x"}, 1, "Yazı kutusu bulunamadı.\n"},
        {{"ink", in, "--page", "1", "--points", "10,10"}, 1, "Çizgi çok kısa.\n"},
        {{"image", in, "--page", "1", "--rect", "0,0,100,100", "--image", in}, 1, ""},
        {{"rect", in, "--page", "3", "--rect", "0,0,100,100"}, 1, "Sayfa 3 bu belgede yok.\n"},
        {{"text-box", in, "--page", "1", "--rect", "0,0,100", "--text", "x"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", out});
        const auto r = cli(args);
        EXPECT_EQ(r.exit_code, c.status) << c.args[0] << ": " << r.err;
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message) << c.args[0];
        }
        // All the cases share one output name, so a file written by one of them would fail the
        // later ones too; the first name reported is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args[0];
    }
}

}  // namespace
}  // namespace velumo
