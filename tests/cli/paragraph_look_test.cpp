// Rewriting a paragraph keeps its look, checked from outside: velumo-cli edits real documents and
// poppler renders and reads what it wrote.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "outside_readers.h"

namespace velumo {
namespace {

using test::cli;

// A point that picks out the paragraph it falls in. The page counts from 1; x and y are page
// points measured from the top left, as in the boxes the CLI reports and poppler's crop options.
struct Place {
    const char* file;  // under the shared folder
    int page;
    double x, y;
};

std::string shared(const char* file) { return (test::shared_dir() / file).string(); }

std::string at(const Place& p) { return test::number_list({p.x, p.y}); }

// The CLI's record of the paragraph at a point; the tests read its text, bbox, words, alignment
// and indent. When the command fails, the failure is recorded and output that is not JSON gives an
// empty object, so the caller's own checks run on empty values.
QJsonObject paragraph(const std::string& file, const Place& p) {
    const auto r = cli({"paragraph", file, "--page", std::to_string(p.page), "--at", at(p)});
    EXPECT_EQ(r.exit_code, 0) << file << ": " << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// The result is handed back unchecked because one test expects the edit to be refused. The edited
// paragraph can be looked up again in the output with the same Place, as long as the point still
// falls inside it.
test::ProcessResult rewrite(const std::string& in, const Place& p, const std::string& text, const std::string& out) {
    return cli({"replace-paragraph", in, "--page", std::to_string(p.page), "--at", at(p), "--text", text, "-o", out});
}

std::string text_of(const QJsonObject& o) { return o["text"].toString().toStdString(); }

// A page area (points) as poppler renders it at 150 dpi in grey, one byte a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    // Anything outside the picture counts as blank, so ink_kept can look at the neighbours of an
    // edge pixel without checking bounds. Ink is whatever is darker than mid grey, which leaves
    // out the faint rim of smoothed letters.
    bool ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && pixels[static_cast<std::size_t>(y * width + x)] < 128;
    }
};

Picture render(const std::string& file, int page, const Rect& area) {
    // pdftoppm takes the crop in pixels at the chosen resolution, not in points: a left edge at
    // 100 points becomes 100 * 150 / 72 = 208.3 and is cut to 208. Two files rendered with the
    // same area are therefore cut alike and can be compared pixel by pixel.
    const double scale = 150.0 / 72;
    const auto r = test::run_process(
        "pdftoppm",
        {"-gray", "-r", "150", "-f", std::to_string(page), "-l", std::to_string(page), "-x",
         std::to_string(int(area.x0 * scale)), "-y", std::to_string(int(area.y0 * scale)), "-W",
         std::to_string(int(area.width() * scale)), "-H", std::to_string(int(area.height() * scale)), file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    std::string magic;
    Picture p;
    int max = 0;
    in >> magic >> p.width >> p.height >> max;
    // Exactly one white space stands between the header and the pixels. Left unread, it would
    // shift the picture by a byte. If poppler printed nothing, width and height stay 0 and the
    // picture is empty.
    in.get();
    p.pixels.resize(static_cast<std::size_t>(std::max(0, p.width * p.height)));
    in.read(reinterpret_cast<char*>(p.pixels.data()), static_cast<std::streamsize>(p.pixels.size()));
    return p;
}

// The share of a's ink that b has within one pixel.
double ink_kept(const Picture& a, const Picture& b) {
    // The measure runs one way: ink that only b has goes unnoticed, so callers ask for both
    // directions.
    int inked = 0, kept = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.ink(x, y))
                continue;
            ++inked;
            bool near = false;
            // Looks at the pixel and its eight neighbours and stops at the first ink. One pixel at
            // 150 dpi is 0.48 points, which forgives rounding in glyph positions but not a shifted
            // line.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.ink(x + dx, y + dy);
            kept += near ? 1 : 0;
        }
    // A picture without ink counts as fully kept, which avoids dividing by zero. If only one of
    // two pictures is blank, the call in the other direction gives 0.
    return inked ? double(kept) / inked : 1.0;
}

struct LineShape {
    std::string last_word;
    double left, right;
    bool broken = false;  // it ends in a word a hyphen broke: right is the whole word's
};

// Each line's last word and edges, from the record's words.
std::vector<LineShape> lines_of(const QJsonObject& record) {
    std::vector<LineShape> lines;
    // No line has the number -1, so the first word opens the first line. A change of line number
    // opens the next one, so the words of a line have to stand together in the record.
    int current = -1;
    for (const auto& item : record["words"].toArray()) {
        const QJsonObject w = item.toObject();
        const double right = w["x"].toDouble() + w["width"].toDouble();
        if (w["line"].toInt() != current) {
            current = w["line"].toInt();
            lines.push_back({{}, w["x"].toDouble(), right});
        }
        // Overwritten by each word of the line, so the values of the last one remain, while left
        // keeps the first word's edge.
        lines.back().last_word = w["text"].toString().toStdString();
        lines.back().right = right;
        // A word that is not broken has to carry a negative hyphen_at: a missing key would read as
        // 0 and count as broken.
        lines.back().broken = w["hyphen_at"].toInt() >= 0;
    }
    return lines;
}

// Brings text to composed form, so that a letter read as g plus a combining breve equals a single
// ğ. Readers may differ on this where accents are drawn apart from their letters.
std::string composed(const std::string& text) {
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

// What the CLI printed after its first line. Without a line end, find gives npos, npos + 1 wraps
// to 0 and the whole text comes back.
std::string fonts_line(const std::string& out) { return out.substr(out.find('\n') + 1); }

// The base names (subset tags removed) of the fonts pdffonts lists.
std::vector<std::string> font_names(const std::string& file) {
    std::istringstream lines(test::run_process("pdffonts", {file}).out);
    std::vector<std::string> names;
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        // The first two lines are pdffonts' column titles and the dashes under them.
        if (n++ < 2)
            continue;
        std::string name = line.substr(0, line.find(' '));
        // A subset tag is six letters and a plus sign, so "ABCDEF+LiberationSerif" becomes
        // "LiberationSerif".
        if (name.size() > 7 && name[6] == '+')
            name = name.substr(7);
        names.push_back(name);
    }
    // Sorted so that two files compare equal whatever order their fonts are listed in. Repeated
    // names stay, because a second subset of the same font has to show.
    std::sort(names.begin(), names.end());
    return names;
}

class IdentityEdit : public testing::TestWithParam<Place> {};

// Replacing a paragraph with its own text leaves the page as it was: the ink where it was, the
// same words ending the lines, the same line edges, the paragraph's own fonts (or its family
// installed, where a character forced it) and the same text for poppler.
TEST_P(IdentityEdit, LeavesThePageLookingUnchanged) {
    const Place p = GetParam();
    const test::Scratch scratch;
    const std::string in = shared(p.file);
    const std::string out = scratch("cikti.pdf");
    const QJsonObject before = paragraph(in, p);
    const auto r = rewrite(in, p, text_of(before), out);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const QJsonArray b = before["bbox"].toArray();
    // Three points of margin on each side bring in strokes that reach past the box and ink that
    // moved out of it. Both files are rendered with the old box, so a shifted paragraph is not
    // followed.
    const Rect box{b[0].toDouble() - 3, b[1].toDouble() - 3, b[2].toDouble() + 3, b[3].toDouble() + 3};
    const Picture old_ink = render(in, p.page, box);
    const Picture new_ink = render(out, p.page, box);
    EXPECT_GE(ink_kept(old_ink, new_ink), 0.9) << p.file;
    EXPECT_GE(ink_kept(new_ink, old_ink), 0.9) << p.file;

    const auto old_lines = lines_of(before);
    const auto new_lines = lines_of(paragraph(out, p));
    // ASSERT, because the loop indexes both lists by the old count.
    ASSERT_EQ(new_lines.size(), old_lines.size()) << p.file;
    for (std::size_t i = 0; i < old_lines.size(); ++i) {
        EXPECT_EQ(new_lines[i].last_word, old_lines[i].last_word) << p.file << " line " << i;
        EXPECT_NEAR(new_lines[i].left, old_lines[i].left, 0.5) << p.file << " line " << i;
        EXPECT_NEAR(new_lines[i].right, old_lines[i].right, 0.5) << p.file << " line " << i;
    }

    // The prefix is measured in bytes, as its ı takes two in UTF-8. The rest is a comma-separated
    // list in which each font has to carry one of the two accepted notes; a font of another family
    // would carry neither.
    std::istringstream used(fonts_line(r.out).substr(std::string("yazı tipleri: ").size()));
    for (std::string font; std::getline(used, font, ',');)
        EXPECT_TRUE(font.find("(belgenin kendi yazı tipi)") != std::string::npos ||
                    font.find("(sistemdeki aynı aile)") != std::string::npos)
            << p.file << ": " << font;
    EXPECT_EQ(composed(test::poppler_text(out, p.page, box)), composed(test::poppler_text(in, p.page, box))) << p.file;
}

// LibreOffice (justified; a first-line indent and hyphenated words), pdfTeX (one and two
// columns), Chromium, groff (accents drawn over their letters, no ToUnicode), a two-column
// paper with italics and code, and Word.
INSTANTIATE_TEST_SUITE_P(RealDocuments, IdentityEdit,
                         testing::Values(Place{"fixtures-tr/lo-rapor.pdf", 1, 200, 240},
                                         Place{"fixtures-tr/lo-rapor.pdf", 2, 100, 160},
                                         Place{"fixtures-tr/latex-makale.pdf", 1, 200, 430},
                                         Place{"fixtures-tr/latex-makale.pdf", 2, 400, 135},
                                         Place{"fixtures-tr/chromium-mektup.pdf", 1, 200, 300},
                                         Place{"fixtures-tr/groff-not.pdf", 1, 200, 315},
                                         Place{"corpus/multicolumn/tracemonkey-2col-14p.pdf", 4, 150, 345},
                                         Place{"corpus/text/word-subset-truetype.pdf", 1, 150, 110}),
                         [](const testing::TestParamInfo<Place>& info) {
                             // gtest takes only letters, digits and underscores in these names,
                             // and they must be unique. The page number keeps two places in one
                             // file apart: "lo-rapor.pdf" gives "loraporPage1" and "loraporPage2".
                             std::string name = std::filesystem::path(info.param.file).stem().string();
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name + "Page" + std::to_string(info.param.page);
                         });

const Place LATEX{"fixtures-tr/latex-makale.pdf", 1, 200, 430};
const Place LIBREOFFICE{"fixtures-tr/lo-rapor.pdf", 1, 200, 240};

TEST(ParagraphLook, ATypoFixWithTheParagraphsOwnLettersAddsNoFont) {
    const test::Scratch scratch;
    const std::string in = shared(LATEX.file);
    const std::string text = text_of(paragraph(in, LATEX));
    std::string fixed = text;
    // The edit turns one ğ into a plain g, a letter the paragraph's font can already show. The
    // length replaced is counted in bytes, so it comes from the string itself and not from its ten
    // or so letters.
    const auto word = fixed.find("azalmadığını");
    ASSERT_NE(word, std::string::npos);
    fixed.replace(word, std::string("azalmadığını").size(), "azalmadıgını");
    const auto r = rewrite(in, LATEX, fixed, scratch("duzeltme.pdf"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(fonts_line(r.out), "yazı tipleri: LMRoman10-Regular (belgenin kendi yazı tipi)\n");
    // Names are compared with their repeats, so even a second subset of the same font would show.
    // The size limit below also catches data that the font list does not reveal.
    EXPECT_EQ(font_names(scratch("duzeltme.pdf")), font_names(in));
    EXPECT_LT(std::filesystem::file_size(scratch("duzeltme.pdf")), std::filesystem::file_size(in) + 2048);
    EXPECT_TRUE(test::poppler_text(scratch("duzeltme.pdf"), 1).find("azalmadıgını") != std::string::npos);
}

TEST(ParagraphLook, ATurkishSentenceInALiberationSerifParagraphIsLiberationSerifThroughout) {
    const test::Scratch scratch;
    const std::string sentence =
        "İSTANBUL'da ılık bir sabah: Iğdır, Şırnak ve Çanakkale'den gelen öğrenciler "
        "ağaçların gölgesinde buluştu; ışık, IŞIK, ğüşiöç, ĞÜŞİÖÇ.";
    const auto r = rewrite(shared(LIBREOFFICE.file), LIBREOFFICE, sentence, scratch("tr.pdf"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // One font for the whole sentence: the letters the document's subset has are not mixed with
    // others from the installed font.
    EXPECT_EQ(fonts_line(r.out), "yazı tipleri: LiberationSerif (sistemdeki aynı aile)\n");
    EXPECT_TRUE(test::poppler_text(scratch("tr.pdf"), 1).find(sentence) != std::string::npos);
    // Read with MuPDF as well, so the text does not depend on poppler's reading alone. Spaces are
    // evened out because the sentence runs over several lines.
    const auto mupdf = test::run_process(MUTOOL, {"draw", "-F", "txt", "-o", "-", scratch("tr.pdf"), "1"});
    EXPECT_TRUE(test::single_spaced(mupdf.out).find(sentence) != std::string::npos) << mupdf.out;
}

TEST(ParagraphLook, AddedTextKeepsTheAlignmentAndTheIndent) {
    const test::Scratch scratch;
    const std::string in = shared(LATEX.file);
    const QJsonObject before = paragraph(in, LATEX);
    // Without a justified, indented paragraph to start from, the checks after the edit would show
    // nothing.
    ASSERT_EQ(before["alignment"].toString(), "justified");
    ASSERT_GT(before["indent"].toDouble(), 10);
    const auto r = rewrite(in, LATEX, text_of(before) + " Sonradan eklenen bu cümle paragrafı bir satır uzatır.",
                           scratch("uzun.pdf"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const QJsonObject after = paragraph(scratch("uzun.pdf"), LATEX);
    EXPECT_EQ(after["alignment"].toString(), "justified");
    EXPECT_NEAR(after["indent"].toDouble(), before["indent"].toDouble(), 0.5);
    const auto lines = lines_of(after);
    ASSERT_GT(lines.size(), lines_of(before).size());
    // The last line is left out because a justified paragraph ends short. A line ending in a
    // broken word is left out too, since its right edge is that of the whole word and lies past
    // the margin.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].broken) {
            EXPECT_NEAR(lines[i].right, lines[0].right, 0.5) << "line " << i;
        }
    }

    // A centred title line stays centred, however long it grows.
    const Place title{"fixtures-tr/lo-rapor.pdf", 1, 300, 90};
    const QJsonArray old_box = paragraph(shared(title.file), title)["bbox"].toArray();
    ASSERT_EQ(rewrite(shared(title.file), title, "Raporu ve Ekleri", scratch("baslik.pdf")).exit_code, 0);
    const QJsonObject centred = paragraph(scratch("baslik.pdf"), title);
    const QJsonArray new_box = centred["bbox"].toArray();
    // The midpoint may move by half a point at most, while the width has to grow by more than 20;
    // a line that had kept its left edge would move its midpoint by over 10.
    EXPECT_NEAR((new_box[0].toDouble() + new_box[2].toDouble()) / 2,
                (old_box[0].toDouble() + old_box[2].toDouble()) / 2, 0.5);
    EXPECT_GT(new_box[2].toDouble() - new_box[0].toDouble(), old_box[2].toDouble() - old_box[0].toDouble() + 20);
}

// Each edit embeds the font again as the save cut it down, so it stays one subset.
TEST(ParagraphLook, ThreeEditsKeepOneSubsetOfTheFontTheyAdd) {
    const test::Scratch scratch;
    std::string in = shared(LIBREOFFICE.file);
    // Each edit brings a letter the earlier subset lacks.
    const char* const letters[] = {"Ŵ", "Ŷ", "Ĵ"};
    std::string text = text_of(paragraph(in, LIBREOFFICE)) + " Düzenleme:";
    // Each round edits the previous round's output with the whole text so far, so the last file
    // has been through three saves and its text ends in "Düzenleme: Ŵ Ŷ Ĵ".
    for (int i = 0; i < 3; ++i) {
        const std::string out = scratch("duzenleme" + std::to_string(i) + ".pdf");
        text += std::string(" ") + letters[i];
        const auto r = rewrite(in, LIBREOFFICE, text, out);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        in = out;
    }
    const auto names = font_names(in);
    // font_names strips the subset tags, so every subset counts under the same name. A new subset
    // for each edit would make it four.
    EXPECT_EQ(std::count(names.begin(), names.end(), "LiberationSerif"), 2);  // the document's and one of ours
    EXPECT_TRUE(test::poppler_text(in, 1).find("Düzenleme: Ŵ Ŷ Ĵ") != std::string::npos) << test::poppler_text(in, 1);
}

TEST(ParagraphLook, TextNoInstalledFontCanShowIsRefusedAndNothingIsWritten) {
    const test::Scratch scratch;
    // U+0378 is a code point Unicode has not assigned, so no ordinary font has a glyph for it.
    const auto r = rewrite(shared(LIBREOFFICE.file), LIBREOFFICE, "Tanımsız \u0378 karakter", scratch("yok.pdf"));
    EXPECT_EQ(r.exit_code, 1);
    // Only the first line of the error is compared; more detail may follow it.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "Metin doğru yazılamadı; değişiklik geri alındı.");
    EXPECT_FALSE(std::filesystem::exists(scratch("yok.pdf")));
}

}  // namespace
}  // namespace velumo
