/*
 * Stamps headers, footers and watermarks onto PDFs and reads them back with poppler and MuPDF.
 * Words and their boxes come from pdftotext, while pixels come from both renderers, so placement,
 * reading order and visibility are tested apart from one another. One test feeds in option values
 * that must be refused before an output file exists. Boxes have their origin at the top left of
 * the displayed page, so a small y is near the top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/document/document_info.h"
#include "engine/document/page_render.h"
#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_extraction.h"
#include "outside_readers.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;

// Three words with letters outside ASCII. The watermark test looks for these words one by one, so
// a change here must be made there too.
const std::string SECRET = "GİZLİ ŞİRKET İÇİ";

struct PopplerWord {
    std::string text;
    Rect box;
};

// poppler's words of a page with their boxes on the displayed page, in reading order.
std::vector<PopplerWord> poppler_words(const std::string& file, int page) {
    // The same number for -f and -l limits the output to one page, and the final "-" sends it to
    // stdout.
    const test::ProcessResult r =
        test::run_process("pdftotext", {"-bbox", "-f", std::to_string(page), "-l", std::to_string(page), file, "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<PopplerWord> words;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t open = line.find("<word ");
        if (open == std::string::npos)
            continue;
        auto attribute = [&](const char* name) {
            // Skips the name, the equals sign and the opening quote: for xMin that is 4 + 2 = 6
            // characters. The value then runs up to the next quote.
            const std::size_t at = line.find(std::string(name) + "=\"") + std::strlen(name) + 2;
            return std::stod(line.substr(at, line.find('"', at) - at));
        };
        const std::size_t text_at = line.find('>', open) + 1;
        words.push_back({line.substr(text_at, line.find("</word>") - text_at),
                         {attribute("xMin"), attribute("yMin"), attribute("xMax"), attribute("yMax")}});
    }
    return words;
}

// Counts the pixels from 178 to 190, both included, the band in which the watermark's grey is
// looked for. A page's own content can fall into it as well, so the count means something just as
// a difference between before and after.
int watermark_grey(const std::vector<unsigned char>& pixels) {
    return int(std::count_if(pixels.begin(), pixels.end(), [](unsigned char p) { return p >= 178 && p <= 190; }));
}

TEST(HeaderFooterCommand, NumbersTheFootersOfARealDocument) {
    test::Scratch scratch;
    const std::string out = scratch("numbered.pdf");
    const test::ProcessResult r = cli({"header-footer", fixture("latex-makale.pdf"), "--header", "{N} { n } {toplam}",
                                       "--footer", "{n} / {toplam}", "--start", "5", "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    test::expect_qpdf_clean(out);
    for (int page = 1; page <= 3; ++page) {
        // --start 5 gives page 1 the number 5, hence page + 4. The total remains the document's
        // page count, so the first footer reads "5 / 3".
        const std::string footer = std::to_string(page + 4) + " / 3";
        const std::string text = test::poppler_raw_text(out, page);
        // 17 is the 12 characters of "{N} { n } 3 " plus the 5 of "5 / 3", so the numbers must
        // stay at one digit. Just {n} and {toplam} are replaced; {N} and { n } remain as typed.
        EXPECT_EQ(text.substr(text.size() - 17), "{N} { n } 3 " + footer) << page;
        // The header at the top of the page, the footer at its bottom.
        std::string top, bottom;
        for (const PopplerWord& w : poppler_words(out, page)) {
            if (w.box.y1 < 40)
                top += (top.empty() ? "" : " ") + w.text;
            if (w.box.y0 > 800)
                bottom += (bottom.empty() ? "" : " ") + w.text;
        }
        EXPECT_EQ(top, "{N} { n } 3") << page;
        EXPECT_EQ(bottom, footer) << page;
    }
}

// One page of twenty, each turned by its own /Rotate: only page 2 is numbered.
TEST(HeaderFooterCommand, OnlyThePageGiven) {
    test::Scratch scratch;
    const std::string out = scratch("one.pdf");
    const std::string in = (test::shared_dir() / "corpus/rotated/apex-20p-rot-all.pdf").string();
    ASSERT_EQ(cli({"header-footer", in, "--footer", "{n} / {toplam}", "--page", "2", "-o", out}).exit_code, 0);
    // The total is the document's 20 pages, not the single page stamped. Searching for "/ 20"
    // finds the footer whatever the page's own text is.
    for (int page = 1; page <= 20; ++page)
        EXPECT_EQ(test::poppler_raw_text(out, page).find("/ 20") != std::string::npos, page == 2) << page;
}

TEST(StampingCommands, OutOfRangeOrBlankIsAUsageError) {
    test::Scratch scratch;
    const std::string in = fixture("chromium-mektup.pdf"), out = scratch("out.pdf");
    // Text made of spaces is refused like missing text, and a header and footer that are both
    // blank leave nothing to stamp.
    const std::vector<std::vector<std::string>> cases = {
        {"watermark", in, "-o", out},
        {"watermark", in, "--text", "  ", "-o", out},
        {"watermark", in, "--text", "T", "--size", "17", "-o", out},
        {"watermark", in, "--text", "T", "--size", "121", "-o", out},
        {"watermark", in, "--text", "T", "--angle", "-81", "-o", out},
        {"watermark", in, "--text", "T", "--angle", "12.5", "-o", out},
        {"header-footer", in, "-o", out},
        {"header-footer", in, "--header", " ", "--footer", "", "-o", out},
        {"header-footer", in, "--footer", "{n}", "--size", "29", "-o", out},
        {"header-footer", in, "--footer", "{n}", "--start", "0", "-o", out},
        {"header-footer", in, "--footer", "{n}", "--start", "100000", "-o", out},
    };
    for (const auto& args : cases) {
        const test::ProcessResult r = cli(args);
        EXPECT_EQ(r.exit_code, 2) << args[3] << " " << args[4] << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << args[3];
    }
    // A page the document lacks is a failure of the document, not of the command line.
    const test::ProcessResult missing_page = cli({"header-footer", in, "--footer", "{n}", "--page", "2", "-o", out});
    EXPECT_EQ(missing_page.exit_code, 1) << missing_page.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Producers of three kinds and a page turned by /Rotate 90: MuPDF and poppler both draw the
// watermark across the middle of the displayed page, upright, and both read its letters back.
TEST(WatermarkCommand, UprightAndReadableInBothReaders) {
    test::Scratch scratch;
    const std::string turned = scratch("turned.pdf");
    ASSERT_EQ(cli({"rotate", fixture("lo-rapor.pdf"), "--delta", "90", "--pages", "1", "-o", turned}).exit_code, 0);
    for (const std::string& in :
         {fixture("lo-rapor.pdf"), fixture("latex-makale.pdf"), fixture("chromium-mektup.pdf"), turned}) {
        const std::string out = scratch("watermarked.pdf");
        // With angle 0 the words share one horizontal line, which the checks of order, height and
        // centre below depend on.
        const test::ProcessResult r = cli({"watermark", in, "--text", SECRET, "--angle", "0", "-o", out});
        ASSERT_EQ(r.exit_code, 0) << in << ": " << r.err;
        test::expect_qpdf_clean(out);

        const mu::Document doc = mu::Document::open_file(out);
        const engine::PageGeometry page = engine::page_geometry(doc, 0);
        std::vector<PopplerWord> found;
        // Drops the document's own words and keeps pdftotext's order, so comparing the joined text
        // also checks the reading order.
        for (const PopplerWord& w : poppler_words(out, 1))
            if (w.text == "GİZLİ" || w.text == "ŞİRKET" || w.text == "İÇİ")
                found.push_back(w);
        // Fatal, because found[0] to found[2] are read below.
        ASSERT_EQ(found.size(), 3u) << in;
        EXPECT_EQ(found[0].text + " " + found[1].text + " " + found[2].text, SECRET) << in;
        EXPECT_LT(found[0].box.x1, found[1].box.x0) << in;  // left to right on one line
        EXPECT_NEAR(found[0].box.y0, found[2].box.y0, 0.5) << in;
        // The box around the first and last word spans the whole line. It serves for the centre
        // check and then as the area in which pixels are counted.
        const Rect line = found[0].box.united(found[2].box);
        EXPECT_NEAR((line.x0 + line.x1) / 2, page.width / 2, 3) << in;
        EXPECT_NEAR((line.y0 + line.y1) / 2, page.height / 2, 15) << in;

        auto mupdf_page = doc.load_page(0);
        bool mupdf_reads_it = false;
        // MuPDF must give the whole text back as one span, where poppler gives three words. The
        // page's own spans are passed over, as their text differs.
        for (const engine::TextSpan& s : engine::_text_spans(mupdf_page.get()))
            mupdf_reads_it |= s.text == SECRET && s.direction == 0;
        EXPECT_TRUE(mupdf_reads_it) << in;

        // Both draw its grey where poppler found it, which the page did not have there before.
        const int poppler_before = watermark_grey(test::poppler_grey(in, 1, line));
        EXPECT_GT(watermark_grey(test::poppler_grey(out, 1, line)), poppler_before + 1000) << in;
        const engine::PagePixels before = engine::render_page(mu::Document::open_file(in), 0, 1);
        const engine::PagePixels after = engine::render_page(doc, 0, 1);
        int mupdf_grey = 0;
        // The box from poppler is used directly as pixel indices, so the pages must be rendered at
        // one pixel per unit of that box.
        for (int y = int(line.y0); y < int(line.y1); ++y)
            for (int x = int(line.x0); x < int(line.x1); ++x) {
                auto grey = [&](const engine::PagePixels& p) {
                    // Rows are found by stride, since a row may be longer than its pixels, and a
                    // pixel takes 3 bytes. With a stride of 1800, x = 5 and y = 10 start at byte
                    // 18015.
                    const std::uint8_t* rgb = &p.samples[std::size_t(y) * std::size_t(p.stride) + std::size_t(x) * 3];
                    // Equal channels keep coloured pixels out of the count.
                    return rgb[0] >= 178 && rgb[0] <= 190 && rgb[0] == rgb[1] && rgb[1] == rgb[2];
                };
                // A pixel that became grey adds 1, one that stopped being grey takes 1 away, and
                // one that was grey already adds 0, so the page's own grey cancels out.
                mupdf_grey += int(grey(after)) - int(grey(before));
            }
        EXPECT_GT(mupdf_grey, 1000) << in;
    }
}

}  // namespace
}  // namespace velumo
