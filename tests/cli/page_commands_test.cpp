/*
 * Runs velumo-cli's page commands as separate processes and judges the files they write through
 * other readers: pdftotext for text, pdfinfo for sizes and rotation, qpdf for structure, labels
 * and bookmarks, MuPDF for annotations. A test writes or picks an input, runs one or more commands
 * into its scratch folder and compares what the readers report; where commands are chained, the
 * output of one is the input of the next. The helpers report a failing reader with EXPECT and
 * still return a value, so the comparison that follows runs too. Pages count from 1, except in
 * annotation_count, which takes an index from 0.
 */
#include <gtest/gtest.h>

#include <vips/vips8>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

namespace fs = std::filesystem;

// The exit code is not checked here, because the failure tests expect 1 or 2 and read the error
// text themselves.
test::ProcessResult run_cli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return test::run_process(VELUMO_CLI, args, "", env);
}

std::string corpus(const std::string& file) { return (test::shared_dir() / "corpus" / file).string(); }

// The stream is a temporary, so it is flushed and closed when the statement ends, before a command
// opens the file. Binary mode matters: newline translation would shift the byte offsets a PDF's
// cross-reference table holds.
void write_file(const fs::path& path, const mu::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// poppler's text of one page in content-stream order, which a page's rotation does not change.
std::string page_text(const std::string& file, int page) {
    auto r =
        test::run_process("pdftotext", {"-raw", "-f", std::to_string(page), "-l", std::to_string(page), file, "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string text = r.out;
    // Without spaces, line ends and the form feed pdftotext puts after a page, a comparison does
    // not depend on how poppler splits words and lines, and a blank page gives an empty string.
    // Expected texts are therefore written without spaces, as in "Ucuncusayfa".
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\f' || c == ' '; }),
               text.end());
    return text;
}

// Each page's size and rotation as pdfinfo reports them, as "WxH@R".
std::vector<std::string> page_shapes(const std::string& file, const std::string& password = {}) {
    // pdfinfo prints a size for each page only when given a range; a last page past the end is cut
    // to the real count, so 999 covers the documents used here.
    std::vector<std::string> args = {"-f", "1", "-l", "999"};
    if (!password.empty())
        args.insert(args.end(), {"-upw", password});
    args.push_back(file);
    auto r = test::run_process("pdfinfo", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // "Page    N size:  W x H pts (...)" followed by "Page    N rot:   R".
    std::vector<std::string> shapes;
    std::istringstream lines(r.out);
    std::string size, rot;
    // The size line comes first and is only remembered; the rot line completes the entry. "Page 2
    // size: 612 x 792 pts" and then "Page 2 rot: 90" give "612x792@90". The "Pages:" count line is
    // skipped because its first word is not exactly "Page".
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string page, number, kind, width, by, height;
        fields >> page >> number >> kind;
        if (page != "Page")
            continue;
        if (kind == "size:" && fields >> width >> by >> height)
            size = width + "x" + height;
        else if (kind == "rot:" && fields >> rot)
            shapes.push_back(size + "@" + rot);
    }
    return shapes;
}

void expect_clean(const std::string& file) {
    // qpdf exits with 0 only when it finds neither errors nor warnings, so a file it could merely
    // repair fails here as well.
    auto r = test::run_process("qpdf", {"--check", file});
    EXPECT_EQ(r.exit_code, 0) << file << "\n" << r.out << r.err;
}

int annotation_count(const std::string& file, int index) {
    auto doc = mu::Document::open_file(file);
    pdf_document* d = doc.pdf();
    // A page without an Annots entry counts as 0, since MuPDF takes the length of a missing array
    // as 0. MuPDF raises errors by longjmp, which runs no destructors, so the body holds nothing
    // but C handles and integers.
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_len(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, index), PDF_NAME(Annots)));
    });
}

TEST(PageCommands, ExtractKeepsTheTypedOrderAndDropsRepeats) {
    auto dir = test::scratch_dir();
    std::vector<test::PageSpec> pages;
    for (int i = 1; i <= 5; ++i)
        pages.push_back(
            {595, 842, std::string("BT /F1 24 Tf 72 300 Td (Sayfa").append(std::to_string(i)).append(") Tj ET")});
    write_file(dir / "bes.pdf", test::bytes_of(test::make_document(pages)));
    auto out = (dir / "parca.pdf").string();

    // The ranges spell out 3, 1, 2, 2. The second 2 is dropped, which leaves three pages in typed
    // order rather than in document order.
    auto r = run_cli({"extract", (dir / "bes.pdf").string(), "--ranges", "3, 1-2, 2", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(page_shapes(out).size(), 3u);
    EXPECT_EQ(page_text(out, 1), "Sayfa3");
    EXPECT_EQ(page_text(out, 2), "Sayfa1");
    EXPECT_EQ(page_text(out, 3), "Sayfa2");
    expect_clean(out);

    // The upper bound is far past the five pages, and the message names the first page that is
    // missing, 6, not the bound. The output's absence is not checked here because the extract
    // above already wrote that file.
    auto past = run_cli({"extract", (dir / "bes.pdf").string(), "--ranges", "1-1000000000", "-o", out});
    EXPECT_EQ(past.exit_code, 1);
    EXPECT_EQ(past.err, "Sayfa 6 bu belgede yok.\n");
}

// Rotating, duplicating and reordering keep every page's text and annotations.
TEST(PageCommands, PageOperationsKeepContentAndAnnotations) {
    auto dir = test::scratch_dir();
    const std::string annotated = corpus("annotations/pdftex-11-annot-types.pdf");
    const std::string text = page_text(annotated, 1);
    const int annots = annotation_count(annotated, 0);
    // An empty text would make the comparisons below pass without showing anything, so the input
    // has to have some.
    ASSERT_FALSE(text.empty());

    // Three commands in a chain: two copies of the page, the second turned by -90, then the turned
    // copy moved to the front.
    auto doubled = (dir / "iki.pdf").string();
    ASSERT_EQ(run_cli({"duplicate", annotated, "--page", "1", "-o", doubled}).exit_code, 0);
    auto turned = (dir / "donmus.pdf").string();
    ASSERT_EQ(run_cli({"rotate", doubled, "--delta", "-90", "--pages", "2", "-o", turned}).exit_code, 0);
    auto swapped = (dir / "sirali.pdf").string();
    ASSERT_EQ(run_cli({"reorder", turned, "--order", "2,1", "-o", swapped}).exit_code, 0);

    // A turn of -90 from 0 reads back as 270, and it comes first because the order was 2,1.
    EXPECT_EQ(page_shapes(swapped), (std::vector<std::string>{"612x792@270", "612x792@0"}));
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(page_text(swapped, page), text) << page;
        EXPECT_EQ(annotation_count(swapped, page - 1), annots) << page;
    }
    expect_clean(swapped);

    // The same check over 14 pages put in reverse. Output page p is input page 15 - p, so page 1
    // is compared with page 14; for the indexes from 0 that is page - 1 against 14 - page, or 0
    // against 13.
    const std::string comments = corpus("annotations/preview-comments-14p.pdf");
    auto reversed = (dir / "ters.pdf").string();
    std::string order;
    for (int page = 14; page >= 1; --page)
        order += std::to_string(page) + (page > 1 ? "," : "");
    ASSERT_EQ(run_cli({"reorder", comments, "--order", order, "-o", reversed}).exit_code, 0);
    for (int page = 1; page <= 14; ++page) {
        EXPECT_EQ(page_text(reversed, page), page_text(comments, 15 - page)) << page;
        EXPECT_EQ(annotation_count(reversed, page - 1), annotation_count(comments, 14 - page)) << page;
    }
    expect_clean(reversed);
}

TEST(PageCommands, BlankPagesCropsAndNewDocuments) {
    auto dir = test::scratch_dir();
    const std::string rotated = corpus("rotated/distiller-rot0-90.pdf");
    auto blank = (dir / "bos-eklendi.pdf").string();
    ASSERT_EQ(run_cli({"insert-blank", rotated, "--page", "2", "-o", blank}).exit_code, 0);
    // The blank page goes in after page 2 and stays upright: it has that page's unrotated 612x792
    // but not its rotation of 90.
    EXPECT_EQ(page_shapes(blank), (std::vector<std::string>{"612x792@0", "612x792@90", "612x792@0"}));
    EXPECT_EQ(page_text(blank, 3), "");

    auto cropped = (dir / "kirpik.pdf").string();
    // The rectangle is given on the page as it is seen. Page 2 is turned by 90, so the 100 across
    // run along the page's own y axis and the 200 down along its x axis; the crop box comes out
    // 200 wide and 100 high.
    ASSERT_EQ(run_cli({"crop", rotated, "--page", "2", "--rect", "0,0,100,200", "-o", cropped}).exit_code, 0);
    auto box = test::run_process("pdfinfo", {"-f", "2", "-l", "2", "-box", cropped});
    EXPECT_NE(box.out.find("Page    2 CropBox:       0.00     0.00   200.00   100.00"), std::string::npos) << box.out;

    auto fresh = (dir / "yeni.pdf").string();
    ASSERT_EQ(run_cli({"new-blank", "-o", fresh}).exit_code, 0);
    EXPECT_EQ(page_shapes(fresh), (std::vector<std::string>{"595x842@0"}));
    auto info = test::run_process("pdfinfo", {fresh});
    EXPECT_NE(info.out.find("Title:           Adsız"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Creator:         Velumo Pro"), std::string::npos);
    EXPECT_NE(info.out.find("Producer:        Velumo Pro"), std::string::npos);
    expect_clean(fresh);
}

TEST(PageCommands, FromImagesShapesEachPageByItsImage) {
    auto dir = test::scratch_dir();
    std::vector<std::string> args = {"from-images"};
    // The two images sit on either side of the orientation rule: 1001 by 1000 is just wider than
    // high and gets a landscape page, while an exact square gets a portrait one. libvips picks the
    // file format by the extension.
    for (auto [name, width] : {std::pair{"genis.png", 1001}, {"kare.webp", 1000}}) {
        auto path = (dir / name).string();
        vips::VImage::black(width, 1000).cast(VIPS_FORMAT_UCHAR).write_to_file(path.c_str());
        args.push_back(path);
    }
    auto out = (dir / "resimler.pdf").string();
    args.insert(args.end(), {"-o", out});
    auto r = run_cli(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(page_shapes(out), (std::vector<std::string>{"842x595@0", "595x842@0"}));
    auto info = test::run_process("pdfinfo", {out});
    EXPECT_NE(info.out.find("Title:           Resimlerden PDF"), std::string::npos) << info.out;
    expect_clean(out);
}

// Nothing of a deleted page is left in the file: its text, its filled field, its bookmark, its
// alternate text (the file written out uncompressed by qpdf and searched).
TEST(PageCommands, DeletingAPageLeavesNothingOfItInTheFile) {
    auto dir = test::scratch_dir();
    const std::string input = (dir / "gizli.pdf").string();
    const std::string out = (dir / "cikti.pdf").string();
    write_file(input, test::document_with_a_secret_page());
    auto r = run_cli({"delete-pages", input, "--pages", "2", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(out);
    // Text inside compressed streams or object streams would escape a plain search, so qpdf first
    // expands the former and does without the latter.
    const std::string plain = test::run_process("qpdf", {"--qdf", "--object-streams=disable", out, "-"}).out;
    for (const char* secret : {"GIZLIKELIME", "GIZLIDEGER", "GIZLIYERIMI", "GIZLIALT"})
        EXPECT_EQ(plain.find(secret), std::string::npos) << secret;
    // The kept field's value has to turn up in the same dump. An empty or unreadable dump would
    // otherwise pass the searches above.
    EXPECT_NE(plain.find("ACIKDEGER"), std::string::npos);
    EXPECT_EQ(page_text(out, 1), "BirincisayfaACIKDEGER");  // the page and its field
    EXPECT_EQ(page_text(out, 2), "Ucuncusayfa");
}

// qpdf's page labels of a file, as "index:style:prefix:start" ranges.
std::vector<std::string> qpdf_label_ranges(const std::string& file) {
    auto r = test::run_process("qpdf", {"--json", "--json-key=pagelabels", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> ranges;
    for (const auto& item : QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["pagelabels"].toArray()) {
        const QJsonObject label = item.toObject()["label"].toObject();
        // A range without /St starts at 1, the default in PDF, and a missing /P gives an empty
        // prefix: plain decimal labels from the first page read "0:/D::1".
        ranges.push_back(std::to_string(item.toObject()["index"].toInt()) + ":" + label["/S"].toString().toStdString() +
                         ":" + label["/P"].toString().toStdString() + ":" + std::to_string(label["/St"].toInt(1)));
    }
    return ranges;
}

// qpdf's outline as "title@page", children in parentheses.
std::string qpdf_outline(const std::string& file) {
    auto r = test::run_process("qpdf", {"--json", "--json-key=outlines", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The lambda calls itself for the children, so it needs a declared std::function type; auto
    // could not be used inside its own initializer.
    std::function<std::string(const QJsonArray&)> entries = [&](const QJsonArray& list) {
        std::string text;
        for (const auto& item : list) {
            const QJsonObject entry = item.toObject();
            if (!text.empty())
                text += ' ';
            text += entry["title"].toString().toStdString();
            // An entry without a destination page reads as 0, which no real page has, so a lost
            // target shows up as "title@0".
            text += '@' + std::to_string(entry["destpageposfrom1"].toInt());
            if (!entry["kids"].toArray().isEmpty()) {
                text += " ( ";
                text += entries(entry["kids"].toArray());
                text += " )";
            }
        }
        return text;
    };
    return entries(QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["outlines"].toArray());
}

// Six pages labelled i, ii, iii, 1, 2, 3 with the bookmarks "Önsöz" (page 1) and "Bölüm" (page 4).
mu::Bytes front_matter_and_body() {
    // The references count on objects being numbered from 1 by their place in this list: catalog
    // 1, page tree 2, pages 3 to 8, outline 9 to 11. An object put in between would shift them.
    // The label ranges start at page indexes 0 and 3.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageLabels << /Nums [0 << /S /r >> 3 << /S /D >>] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 6 >>"};
    for (int i = 0; i < 6; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    objects.push_back("<< /Type /Outlines /First 10 0 R /Last 11 0 R /Count 2 >>");
    objects.push_back("<< /Title <FEFF00D6006E007300F6007A> /Parent 9 0 R /Next 11 0 R /Dest [3 0 R /Fit] >>");
    objects.push_back("<< /Title <FEFF004200F6006C00FC006D> /Parent 9 0 R /Prev 10 0 R /Dest [6 0 R /Fit] >>");
    return test::raw_pdf(objects);
}

TEST(PageCommands, PageLabelsAndBookmarksFollowTheirPages) {
    auto dir = test::scratch_dir();
    const std::string book = (dir / "kitap.pdf").string();
    write_file(book, front_matter_and_body());
    const std::string body = (dir / "govde.pdf").string();
    ASSERT_EQ(run_cli({"delete-pages", book, "--pages", "1-3", "-o", body}).exit_code, 0);
    expect_clean(body);
    // With the three roman pages gone, the decimal range moves from index 3 to 0 and still starts
    // at 1.
    EXPECT_EQ(qpdf_label_ranges(body), (std::vector<std::string>{"0:/D::1"}));

    const std::string merged = (dir / "birlesik.pdf").string();
    ASSERT_EQ(run_cli({"merge", body, book, "-o", merged}).exit_code, 0);
    expect_clean(merged);
    // The body's three pages come first, so the book's ranges move up by three: roman from 0 to 3,
    // decimal from 3 to 6. Its bookmarks move likewise, from pages 1 and 4 to 4 and 7.
    EXPECT_EQ(qpdf_label_ranges(merged), (std::vector<std::string>{"0:/D::1", "3:/r::1", "6:/D::1"}));
    // qpdf's outline: the body's bookmark, then the merged file's under its name.
    EXPECT_EQ(qpdf_outline(merged), "Bölüm@1 kitap@4 ( Önsöz@4 Bölüm@7 )");
}

// A PDF 2.0 file that another program wrote with a line before its header.
TEST(PageCommands, APdf20FileStaysPdf20) {
    auto dir = test::scratch_dir();
    const std::string input = (dir / "surum.pdf").string();
    {
        std::ifstream original(corpus("pdf20/pdf20-simple.pdf"), std::ios::binary);
        // The added line is 17 bytes long, so the header no longer stands at byte 0 and the file's
        // own offsets, counted from its old start, are 17 short.
        std::ofstream(input, std::ios::binary) << "X-Posta: tarandi\n" << original.rdbuf();
    }
    const std::string other = corpus("text/latex-minimal.pdf");
    // In the merge the PDF 2.0 file is the second input, so its version has to reach the output
    // although it does not come first.
    const std::vector<std::string> commands[] = {
        {"rotate", input, "--delta", "90"},
        {"extract", input, "--ranges", "1"},
        {"merge", other, input},
    };
    for (const auto& command : commands) {
        std::vector<std::string> args = command;
        const std::string out = (dir / (command[0] + ".pdf")).string();
        args.insert(args.end(), {"-o", out});
        ASSERT_EQ(run_cli(args).exit_code, 0) << command[0];
        std::ifstream written(out, std::ios::binary);
        // Reading from byte 0 checks two things at once: the version, and that the line before the
        // header was not carried over.
        std::string header(8, '\0');
        written.read(header.data(), 8);
        EXPECT_EQ(header, "%PDF-2.0") << command[0];
        expect_clean(out);
    }
}

TEST(PageCommands, FailuresAndMalformedCommandLines) {
    auto dir = test::scratch_dir();
    const std::string one_page = corpus("text/latex-minimal.pdf");
    auto out = (dir / "cikti.pdf").string();
    struct Failing {
        std::vector<std::string> args;
        std::string message;
    };
    // These command lines are well formed but ask for something the document cannot give, which
    // means exit code 1 and one exact message. The file has a single page, so deleting page 1
    // would leave none, and " , " names no page at all.
    const Failing failing[] = {
        {{"delete-pages", one_page, "--pages", "1", "-o", out}, "Belgede en az bir sayfa kalmalı.\n"},
        {{"reorder", one_page, "--order", "1,1", "-o", out}, "Sayfa sırası eksik.\n"},
        {{"crop", one_page, "--page", "1", "--rect", "0,0,7.9,100", "-o", out}, "Kırpma alanı çok küçük.\n"},
        {{"rotate", one_page, "--delta", "45", "-o", out}, "Döndürme açısı 90 derecenin katı olmalı.\n"},
        {{"extract", one_page, "--ranges", " , ", "-o", out}, "Geçerli sayfa seçilmedi.\n"},
        {{"from-images", one_page, "-o", out}, "Desteklenmeyen resim biçimi: " + one_page + "\n"},
    };
    // The cases share one output path, so finding it absent also shows that no earlier case wrote
    // it.
    for (const auto& f : failing) {
        auto r = run_cli(f.args);
        EXPECT_EQ(r.exit_code, 1) << f.args[0];
        EXPECT_EQ(r.err, f.message) << f.args[0];
        EXPECT_FALSE(fs::exists(out)) << f.args[0];
    }

    // Here the command line itself is wrong, which means exit code 2: a required part is missing,
    // "bir" stands where a number belongs, or a rectangle has three numbers instead of four. The
    // error text is only shown on failure, not compared.
    const std::vector<std::string> malformed[] = {
        {"rotate", one_page, "--delta", "90"},  // no -o
        {"duplicate", one_page, "-o", out},     // no --page
        {"reorder", one_page, "--order", "bir", "-o", out},
        {"crop", one_page, "--page", "1", "--rect", "1,2,3", "-o", out},
        {"from-images", "-o", out},          // no image
        {"new-blank", one_page, "-o", out},  // reads nothing
    };
    for (const auto& args : malformed) {
        auto r = run_cli(args);
        EXPECT_EQ(r.exit_code, 2) << args[0] << " " << args.size() << ": " << r.err;
        EXPECT_FALSE(fs::exists(out)) << args[0];
    }
}

}  // namespace
}  // namespace velumo
