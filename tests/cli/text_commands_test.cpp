/*
 * Runs the command line program as a child process and checks its paragraph, words,
 * replace-paragraph and redact commands on PDFs. cli starts the program and paragraph parses the
 * JSON it prints. Rewritten files are read back with pdftotext, pdffonts and qpdf, so that readers
 * other than the writing program judge the result. The points in PLACES serve twice, first to find
 * a paragraph and then to replace it. Output goes to scratch folders and the fixtures are only
 * read.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/crafted_pdfs.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

// Holds dotted and dotless i in both cases beside ğ, ü, ş, ö and ç, so a missing glyph or a wrong
// Unicode map shows as a mismatch. Its words are parted by single spaces, which is the form
// extracted returns even where the text was wrapped.
const std::string NEW_TEXT =
    "İSTANBUL'da ılık bir sabah: Iğdır, Şırnak ve Çanakkale'den gelen öğrenciler ağaçların gölgesinde "
    "buluştu; ışık, IŞIK, ğüşiöç, ĞÜŞİÖÇ.";

std::string fixture(const std::string& name) { return (test::shared_dir() / "fixtures-tr" / name).string(); }

// std::to_string writes 200 as "200.000000". The comma parts x from y, so this relies on a locale
// whose decimal sign is a point.
std::string point(double x, double y) { return std::to_string(x) + "," + std::to_string(y); }

test::ProcessResult cli(const std::vector<std::string>& args) { return test::run_process(VELUMO_CLI, args); }

// A failed run is recorded but does not stop the caller: output that is no JSON gives an empty
// object, whose text then reads as "".
QJsonObject paragraph(const std::string& file, int page, const std::string& at) {
    auto r = cli({"paragraph", file, "--page", std::to_string(page), "--at", at});
    EXPECT_EQ(r.exit_code, 0) << file << " " << at << ": " << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

std::string text_of(const QJsonObject& o) { return o["text"].toString().toStdString(); }

// pdftotext's text of one page with all white space runs made single spaces.
std::string extracted(const std::string& file, int page) {
    auto r = test::run_process("pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), file, "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::istringstream words(r.out);
    std::string text;
    // Splitting at white space also drops the line breaks and the form feed that ends a page. "a\n
    // b\f" becomes "a b ", with a space left at the end, so callers search the result for parts.
    for (std::string word; words >> word;)
        text += word + ' ';
    return text;
}

// The fields of each font pdffonts lists.
std::vector<std::vector<std::string>> listed_fonts(const std::string& file) {
    std::istringstream lines(test::run_process("pdffonts", {file}).out);
    std::vector<std::vector<std::string>> fonts;
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        if (n++ < 2)
            continue;  // the heading
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        fonts.push_back(f);
    }
    return fonts;
}

// Fonts the rewrite added are embedded subsets (ABCDEF+) with a Unicode map.
void expect_added_fonts_embedded(const std::string& before, const std::string& after) {
    // Names are compared with their subset tag, so a new subset of a font the file already used
    // counts as added.
    std::vector<std::string> old;
    for (const auto& f : listed_fonts(before))
        old.push_back(f.front());
    for (const auto& f : listed_fonts(after)) {
        if (std::find(old.begin(), old.end(), f.front()) != old.end())
            continue;
        const std::string line = f.front();
        // Counting back from the end below needs this many fields, or the unsigned index would
        // wrap. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_GE(f.size(), 7u) << line;
        EXPECT_TRUE(f[0].size() > 7 && f[0][6] == '+') << line;
        // Fields are counted from the end because a type such as "CID TrueType" splits in two. In
        // "ABCDEF+X CID TrueType Identity-H yes yes yes 12 0" there are nine fields: 9 - 6 = 3 is
        // the encoding, and 4 to 6 are the embedded, subset and Unicode columns.
        EXPECT_EQ(f[f.size() - 6], "Identity-H") << line;
        EXPECT_EQ(f[f.size() - 5] + f[f.size() - 4] + f[f.size() - 3], "yesyesyes") << line;
    }
}

// The result line of replace-paragraph and its fonts line.
std::pair<std::string, std::string> result_lines(const std::string& out) {
    const auto end = out.find('\n');
    // "ok\nfonts\n" gives "ok" and "fonts\n". Without a newline the second part is empty; npos + 1
    // would wrap to 0 and return the whole output again.
    return {out.substr(0, end), end == std::string::npos ? "" : out.substr(end + 1)};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// x and y are points from the top left of the page as shown. The first words must occur nowhere
// else on the page, because the replace test expects them gone from it; the second row differs
// from its heading only in upper and lower case.
struct Place {
    const char* file;
    int page;
    double x, y;
    const char* starts;   // the paragraph's first words
    const char* ends;     // its last words
    const char* outside;  // a neighbour that must stay out of it, and in the file
};

// Body paragraphs of LibreOffice, pdfTeX, Chromium and groff documents; their neighbours are the
// next paragraph without a blank line, the heading above, the other column.
const Place PLACES[] = {
    {"lo-rapor.pdf", 1, 200, 240, "Şubat ayında başlatılan", "Nisan ayı sonunda tamamlandı.", "Okuma salonunun"},
    {"lo-rapor.pdf", 1, 300, 735, "Dijital arşiv çalışmaları ise", "kutulara yerleştirildi.",
     "Dijital Arşiv Çalışmaları"},
    {"lo-rapor.pdf", 2, 100, 160, "Gezici kütüphane aracı", "klasörde toplandı.", "sisteminin"},
    {"latex-makale.pdf", 1, 200, 430, "Son yıllarda yapılan araştırmalar", "doğrudan etkilemektedir.", "Bu yazıda"},
    {"latex-makale.pdf", 2, 400, 135, "Çalışanların neredeyse tamamı", "tarafından eleştirilmiştir.",
     "Dört kütüphanenin"},
    {"chromium-mektup.pdf", 1, 200, 300, "Yerinde yaptığımız incelemede", "(bakınız Ek-1).", "Teklif kapsamındaki"},
    {"groff-not.pdf", 1, 200, 315, "Okuma salonundaki", "lenecektir.", "Bilgilerinizi"},
};

TEST(ParagraphCommand, FindsExactlyTheBodyParagraphUnderThePoint) {
    for (const Place& p : PLACES) {
        auto json = paragraph(fixture(p.file), p.page, point(p.x, p.y));
        const std::string text = text_of(json);
        EXPECT_EQ(text.rfind(p.starts, 0), 0u) << p.file << ": " << text;
        // The length is compared first, since the subtraction would wrap on a text shorter than
        // the ending.
        EXPECT_TRUE(text.size() >= std::strlen(p.ends) &&
                    text.compare(text.size() - std::strlen(p.ends), std::string::npos, p.ends) == 0)
            << p.file << ": " << text;
        EXPECT_FALSE(contains(text, p.outside)) << p.file << ": " << text;
        for (const char* field : {"bbox", "box", "origin", "size", "color", "width", "leading", "limit", "cursor"})
            EXPECT_TRUE(json.contains(field)) << field;
    }
}

TEST(ParagraphCommand, ExplainsWhyThereIsNothingToEdit) {
    auto outlines = cli({"paragraph", fixture("vektor-lo-rapor-s1.pdf"), "--page", "1", "--at", "200,175"});
    EXPECT_EQ(outlines.exit_code, 1);
    EXPECT_EQ(outlines.err, "Bu yazı metin değil. Vektör olarak çizilmiş, yerinde düzenlenemez.\n");
    // The same point is asked for on page 1 and on page 3, so the two messages differ through the
    // page number alone.
    auto margin = cli({"paragraph", fixture("lo-rapor.pdf"), "--page", "1", "--at", "20,400"});
    EXPECT_EQ(margin.exit_code, 1);
    EXPECT_EQ(margin.err,
              "Bu noktada düzenlenebilir yazı yok. Sayfa taranmışsa Araçlar menüsünden Metin tanıma kullanın.\n");
    auto no_page = cli({"paragraph", fixture("lo-rapor.pdf"), "--page", "3", "--at", "20,400"});
    EXPECT_EQ(no_page.exit_code, 1);
    EXPECT_EQ(no_page.err, "Sayfa 3 bu belgede yok.\n");
}

TEST(ReplaceParagraphCommand, RewritesTurkishTextThatOtherReadersSee) {
    const auto dir = test::scratch_dir();
    int n = 0;
    for (const Place& p : PLACES) {
        const std::string in = fixture(p.file);
        // Numbered by row, as several rows share one input file.
        const std::string out = (dir / ("out" + std::to_string(n++) + ".pdf")).string();
        auto r = cli({"replace-paragraph", in, "--page", std::to_string(p.page), "--at", point(p.x, p.y), "--text",
                      NEW_TEXT, "-o", out});
        ASSERT_EQ(r.exit_code, 0) << p.file << ": " << r.err;
        const auto [result, fonts] = result_lines(r.out);
        // Whether the text fits depends on the room each paragraph has, so any of the three
        // outcomes will do; the page must hold the whole text in each case.
        EXPECT_TRUE(result == "ok" || result == "squeezed" || result == "overflow") << r.out;
        EXPECT_EQ(fonts.rfind("yazı tipleri: ", 0), 0u) << r.out;

        const std::string text = extracted(out, p.page);
        EXPECT_TRUE(contains(text, NEW_TEXT)) << p.file << ": " << text;
        EXPECT_FALSE(contains(text, p.starts)) << p.file;
        EXPECT_TRUE(contains(text, p.outside)) << p.file;

        expect_added_fonts_embedded(in, out);
        // qpdf also ends with a code other than 0 when it has only warnings.
        auto check = test::run_process("qpdf", {"--check", out});
        EXPECT_EQ(check.exit_code, 0) << p.file << ": " << check.out << check.err;
    }
}

TEST(ReplaceParagraphCommand, OnTurnedPagesTheNewTextTakesTheOldPlaceAndDirection) {
    const auto dir = test::scratch_dir();
    const double w = 595.3, h = 841.89;  // lo-rapor's page; its second body paragraph at (200, 240)
    struct Turn {
        int degrees;
        double x, y;
    };
    // A clockwise quarter turn takes (x, y) to (h - y, x), so (200, 240) becomes (601.89, 200).
    // Half a turn gives (w - x, h - y) = (395.3, 601.89), and three quarters give (y, w - x) =
    // (240, 395.3).
    for (Turn t : {Turn{90, h - 240, 200}, Turn{180, w - 200, h - 240}, Turn{270, 240, w - 200}}) {
        const std::string turned = (dir / ("rot" + std::to_string(t.degrees) + ".pdf")).string();
        const std::string out = (dir / ("out" + std::to_string(t.degrees) + ".pdf")).string();
        ASSERT_EQ(test::run_process("qpdf",
                                    {fixture("lo-rapor.pdf"), "--rotate=+" + std::to_string(t.degrees) + ":1", turned})
                      .exit_code,
                  0);
        const QJsonObject before = paragraph(turned, 1, point(t.x, t.y));
        // Stops here if the turned point misses the paragraph, because the comparisons below would
        // then say nothing.
        ASSERT_EQ(text_of(before).rfind("Şubat ayında", 0), 0u) << t.degrees;
        EXPECT_EQ(before["direction"].toInt(), t.degrees);

        auto r =
            cli({"replace-paragraph", turned, "--page", "1", "--at", point(t.x, t.y), "--text", NEW_TEXT, "-o", out});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const QJsonObject after = paragraph(out, 1, point(t.x, t.y));
        EXPECT_EQ(text_of(after), NEW_TEXT) << t.degrees;
        EXPECT_EQ(after["direction"].toInt(), t.degrees);
        for (int i : {0, 1})
            EXPECT_NEAR(after["origin"].toArray()[i].toDouble(), before["origin"].toArray()[i].toDouble(), 0.5)
                << t.degrees;
        EXPECT_TRUE(contains(extracted(out, 1), "Okuma salonunun"));
    }
}

// A redaction mark someone left pending on the page stays, with the text under it, whatever
// else is rewritten or redacted there.
TEST(ReplaceParagraphCommand, OtherPendingRedactionsAndWhatTheyCoverStay) {
    const auto dir = test::scratch_dir();
    const std::string input = (dir / "bekleyen.pdf").string();
    const mu::Bytes bytes = test::page_with_a_pending_redaction();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::vector<std::string> commands[] = {
        {"replace-paragraph", input, "--page", "1", "--at", "30,45", "--text", "Yeni satir"},
        {"redact", input, "--page", "1", "--rect", "10,35,200,56"},
    };
    // Taken by value, because the output arguments are appended to it.
    for (std::vector<std::string> command : commands) {
        const std::string out = (dir / "cikti.pdf").string();
        command.insert(command.end(), {"-o", out});
        auto r = cli(command);
        ASSERT_EQ(r.exit_code, 0) << command[0] << ": " << r.err;
        EXPECT_FALSE(contains(extracted(out, 1), "Duzenlenecek")) << command[0];
        EXPECT_TRUE(contains(extracted(out, 1), "BEKLEYENGIZLI")) << command[0];
        // Writes objects uncompressed and outside object streams, so that the annotation's
        // dictionary can be found as plain text.
        const std::string plain = test::run_process("qpdf", {"--qdf", "--object-streams=disable", out, "-"}).out;
        EXPECT_TRUE(contains(plain, "/Subtype /Redact")) << command[0];
    }
}

TEST(WordsCommand, ListsWordsWithTheirBoxes) {
    auto all = cli({"words", fixture("lo-rapor.pdf"), "--page", "1"});
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_GT(QJsonDocument::fromJson(QByteArray::fromStdString(all.out)).array().size(), 250);

    // The rectangle is left, top, right, bottom and frames one heading. The count is asserted
    // before the third word is read.
    auto heading = cli({"words", fixture("lo-rapor.pdf"), "--page", "1", "--rect", "60,136,240,148"});
    ASSERT_EQ(heading.exit_code, 0) << heading.err;
    const QJsonArray words = QJsonDocument::fromJson(QByteArray::fromStdString(heading.out)).array();
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[2].toObject()["text"].toString(), QString("Değerlendirme"));
    EXPECT_EQ(words[2].toObject()["bbox"].toArray().size(), 4);
}

}  // namespace
}  // namespace velumo
