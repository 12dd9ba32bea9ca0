#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "engine/base/unicode_text.h"
#include "engine/export/docx_writer.h"
#include "engine/export/export_docx.h"
#include "engine/pages/new_documents.h"
#include "support/docx_reader.h"
#include "support/process.h"
#include "support/test_images.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

constexpr long long EMU_PER_INCH = 914400;

std::string write(const docx::Writer& writer, const std::string& name) {
    const auto file = (test::scratch_dir() / name).string();
    const mu::Bytes bytes = writer.package();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

docx::Run run(std::string text) {
    docx::Run r;
    r.text = std::move(text);
    return r;
}

TEST(DocxWriter, StylesRunsListsTablesAndMarginsReadBackInWord) {
    docx::Writer writer;
    docx::Run bold = run("kalın"), italic = run("eğik"), red = run("kırmızı"), raised = run("2"), code = run("x = 1;");
    bold.bold = true;
    italic.italic = true;
    red.color = 0xC00000;
    red.size_pt = 13.3;
    raised.rise = 1;
    code.fixed_width = true;
    writer.add_paragraph({run("Başlık")}, {docx::Style::heading_1, docx::Alignment::centre, 0, {}});
    writer.add_paragraph({run("Alt başlık")}, {docx::Style::heading_3, docx::Alignment::left, 0, {}});
    writer.add_paragraph({bold, run(" "), italic, run(" "), red, raised, run(" & <son>")},
                         {docx::Style::normal, docx::Alignment::justified, 14, {}});
    const int bullets = writer.add_list(docx::ListFormat::bullet, "\u2022", 0);
    const int numbers = writer.add_list(docx::ListFormat::lower_letter, "%1)", 3);
    writer.add_paragraph({run("bir")},
                         {docx::Style::list_paragraph, docx::Alignment::left, 0, docx::ListItem{bullets, 0}});
    writer.add_paragraph({run("iç")},
                         {docx::Style::list_paragraph, docx::Alignment::left, 0, docx::ListItem{bullets, 1}});
    writer.add_paragraph({run("c şıkkı")},
                         {docx::Style::list_paragraph, docx::Alignment::left, 0, docx::ListItem{numbers, 0}});
    writer.add_paragraph({code}, {docx::Style::caption, docx::Alignment::left, 0, {}});
    docx::Table table;
    table.column_widths_pt = {300, 300};  // wider than the page: scaled down
    table.borders = true;
    table.header_row = true;
    table.rows = {{{{run("İl")}, docx::Alignment::left}, {{run("Nüfus")}, docx::Alignment::right}},
                  {{{run("Iğdır")}, docx::Alignment::left}, {{run("203")}, docx::Alignment::right}}};
    writer.add_table(table);
    docx::Run page = run(""), pages = run("");
    page.field = docx::Field::page;
    pages.field = docx::Field::pages;
    writer.set_header({run("Rapor")}, docx::Alignment::right);
    writer.set_footer({run("Sayfa "), page, run(" / "), pages}, docx::Alignment::centre);

    const test::DocxContents docx = test::read_docx(write(writer, "yazici.docx"));
    ASSERT_TRUE(docx.opened) << docx.error;
    ASSERT_EQ(docx.paragraphs.size(), 8u);  // the paragraph Word keeps after a closing table included
    EXPECT_EQ(docx.paragraphs[0].style, "Heading 1");
    EXPECT_EQ(docx.paragraphs[0].alignment, "center");
    EXPECT_EQ(docx.paragraphs[1].style, "Heading 3");
    const auto& mixed = docx.paragraphs[2];
    EXPECT_EQ(mixed.text, "kalın eğik kırmızı2 & <son>");
    EXPECT_EQ(mixed.alignment, "both");
    EXPECT_TRUE(mixed.runs.at(0).bold);
    EXPECT_TRUE(mixed.runs.at(2).italic);
    EXPECT_EQ(mixed.runs.at(4).color, "C00000");
    EXPECT_EQ(mixed.runs.at(4).size, 13.5);
    EXPECT_EQ(mixed.runs.at(5).rise, "superscript");
    EXPECT_EQ(docx.paragraphs[3].list, (std::pair{bullets, 0}));
    EXPECT_EQ(docx.paragraphs[4].list, (std::pair{bullets, 1}));
    EXPECT_EQ(docx.paragraphs[5].list, (std::pair{numbers, 0}));
    EXPECT_EQ(docx.paragraphs[5].style, "List Paragraph");
    EXPECT_EQ(docx.paragraphs[6].style, "Caption");
    EXPECT_EQ(docx.tables, (std::vector<std::vector<std::vector<std::string>>>{{{"İl", "Nüfus"}, {"Iğdır", "203"}}}));
    EXPECT_EQ(docx.header, "Rapor");
    EXPECT_EQ(docx.footer, "Sayfa {PAGE} / {NUMPAGES}");

    // The numbering part starts the letter list at c and gives deeper bullets their own marks.
    const std::string numbering =
        test::run_process("unzip", {"-p", write(writer, "yazici.docx"), "word/numbering.xml"}).out;
    EXPECT_NE(numbering.find("<w:start w:val=\"3\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1)\"/>"),
              std::string::npos);
    EXPECT_NE(numbering.find("<w:lvlText w:val=\"\u25E6\"/>"), std::string::npos);
    const std::string document =
        test::run_process("unzip", {"-p", write(writer, "yazici.docx"), "word/document.xml"}).out;
    EXPECT_NE(document.find("<w:gridCol w:w=\"4536\"/>"), std::string::npos);  // 300 pt scaled to half of 6.3 in
    EXPECT_NE(document.find("w:ascii=\"Courier New\""), std::string::npos);
    EXPECT_THROW(writer.add_table(docx::Table{}), std::invalid_argument);
}

// Page 1 blank; page 2 text at 6 and 96 pt and XML's special characters; page 3 pictures 500, 20
// and 10 pt wide.
mu::Document three_pages() {
    mu::Document doc = test::make_document({
        {595, 842, ""},
        {595, 842,
         "BT /F1 6 Tf 72 760 Td (Dipnot) Tj ET BT /F1 96 Tf 72 600 Td (Dev) Tj ET "
         "BT /F1 12 Tf 72 400 Td (A & B < C > D \"tam\" 'evet') Tj ET"},
        {595, 842, "q 500 0 0 100 50 600 cm /Im1 Do Q q 20 0 0 20 50 400 cm /Im2 Do Q q 10 0 0 10 50 200 cm /Im1 Do Q"},
    });
    test::add_test_images(doc, 2);
    return doc;
}

TEST(ExportDocx, PagesFlowIntoOneDocumentOfParagraphsAndInlinePictures) {
    const auto file = (test::scratch_dir() / "belge.docx").string();
    export_docx(three_pages(), file);
    const test::DocxContents docx = test::read_docx(file);
    ASSERT_TRUE(docx.opened) << docx.error;
    std::vector<std::string> sequence;
    for (const auto& p : docx.paragraphs)
        sequence.push_back(p.page_break ? "<sayfa sonu>" : p.picture_width ? "<resim>" : p.text);
    // A blank page gives nothing; the pages' text runs on without page breaks or page headings.
    EXPECT_EQ(sequence,
              (std::vector<std::string>{"Dipnot", "Dev", "A & B < C > D \"tam\" 'evet'", "<resim>", "<resim>"}));
    // Text sizes limited to 8-72 pt; the 96 pt word is a heading, the rest body text.
    EXPECT_EQ(docx.paragraphs[0].runs.at(0).size, 8);
    EXPECT_EQ(docx.paragraphs[1].runs.at(0).size, 72);
    EXPECT_EQ(docx.paragraphs[1].style, "Heading 1");
    EXPECT_EQ(docx.paragraphs[2].style, "Normal");
    EXPECT_EQ(docx.paragraphs[2].runs.at(0).size, 12);
    // Picture widths limited to 0.4-6.3 inches; the 10 pt picture is left out.
    EXPECT_EQ(docx.paragraphs[3].picture_width, EMU_PER_INCH * 63 / 10);
    EXPECT_EQ(docx.paragraphs[4].picture_width, EMU_PER_INCH * 4 / 10);
    EXPECT_EQ(docx.picture_types, (std::vector<std::string>{"image/jpeg", "image/png"}));

    const auto blank = (test::scratch_dir() / "bos.docx").string();
    export_docx(test::blank_document(2), blank);
    EXPECT_EQ(test::texts_of_style(test::read_docx(blank), "Normal"), std::vector<std::string>{EMPTY_PAGE_TEXT});
}

TEST(ExportDocx, AStoppedOrFailedExportLeavesNoFile) {
    const auto dir = test::scratch_dir();
    const auto file = dir / "rapor.docx";
    EXPECT_THROW(export_docx(three_pages(), file, [](int done, int) { return done < 2; }), Cancelled);
    EXPECT_FALSE(std::filesystem::exists(file));

    std::ofstream(file) << "eski";
    EXPECT_THROW(export_docx(three_pages(), file, [](int done, int) { return done < 3; }), Cancelled);
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "eski");

    EXPECT_THROW(export_docx(three_pages(), dir / "yok" / "rapor.docx"), Failure);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// The ground truth's paragraphs: one a line, without notes in brackets, table rows (with tabs)
// and the running header and footer, which the Word file keeps in its header and footer.
std::vector<std::string> ground_truth_paragraphs(const std::string& name) {
    std::ifstream in(test::shared_dir() / "fixtures-tr" / name);
    std::vector<std::string> paragraphs;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '[' && line.find('\t') == std::string::npos && !line.starts_with("KİM-2025"))
            paragraphs.push_back(line);
    return paragraphs;
}

TEST(ExportDocx, AReportReadsLikeTheDocument) {
    const auto file = (test::scratch_dir() / "rapor.docx").string();
    export_docx(mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "lo-rapor.pdf").string()), file);
    const test::DocxContents docx = test::read_docx(file);
    ASSERT_TRUE(docx.opened) << docx.error;

    // Every paragraph whole in one Word paragraph: indented first lines kept, words broken at line
    // ends and the column break whole (the bullets are Word's own, not in the text).
    std::vector<std::string> words;
    for (const auto& p : docx.paragraphs)
        words.push_back(p.text);
    for (std::string paragraph : ground_truth_paragraphs("lo-rapor.txt")) {
        if (paragraph.starts_with("• "))
            paragraph = paragraph.substr(std::string("• ").size());
        EXPECT_NE(std::find(words.begin(), words.end(), paragraph), words.end()) << paragraph;
    }
    for (const std::string& text : words) {
        const std::u32string t = code_points(text);
        for (std::size_t i = 1; i + 2 < t.size(); ++i)
            EXPECT_FALSE(t[i] == '-' && t[i + 1] == ' ' && is_letter(t[i - 1]) && is_lower_letter(t[i + 2])) << text;
    }

    EXPECT_EQ(test::texts_of_style(docx, "Heading 1"),
              std::vector<std::string>{"Çamlıköy Halk Kütüphanesi 2024 Yılı Faaliyet Raporu"});
    EXPECT_EQ(test::texts_of_style(docx, "Heading 2"),
              (std::vector<std::string>{"1. Genel Değerlendirme", "2. Dijital Arşiv Çalışmaları", "3. Gezici Kütüphane",
                                        "4. 2025 Yılı İçin Öneriler"}));
    const auto items = std::count_if(docx.paragraphs.begin(), docx.paragraphs.end(),
                                     [](const test::DocxParagraph& p) { return p.list && p.list->second == 0; });
    EXPECT_EQ(items, 5);
    ASSERT_EQ(docx.tables.size(), 1u);
    EXPECT_EQ(docx.tables[0].size(), 7u);
    EXPECT_EQ(docx.tables[0][5], (std::vector<std::string>{"Diğer (şiir, sözlük, ansiklopedi)", "277", "%8"}));

    // The table after its caption, the chart after the table, its caption after it.
    std::size_t p = 0;
    std::vector<std::string> around;
    for (const std::string& element : docx.order) {
        if (element == "table") {
            around.push_back("<tablo>");
            continue;
        }
        const auto& paragraph = docx.paragraphs[p++];
        if (paragraph.picture_width || paragraph.style == "Caption")
            around.push_back(paragraph.picture_width ? "<resim>"
                                                     : paragraph.text.substr(0, paragraph.text.find(". ") + 1));
    }
    EXPECT_EQ(around, (std::vector<std::string>{"Tablo 1.", "<tablo>", "<resim>", "Şekil 1."}));
    EXPECT_EQ(docx.header, "KİM-2025/014 · Çamlıköy Belediyesi Kültür İşleri Müdürlüğü");
    EXPECT_EQ(docx.footer, "Sayfa {PAGE} / {NUMPAGES}");
}

// Paragraphs that start in lower case where the one before ends without a sentence's end: a
// paragraph broken at a column or page end (program code aside).
std::vector<std::string> broken_paragraphs(const test::DocxContents& docx) {
    std::vector<std::string> broken;
    const test::DocxParagraph* before = nullptr;
    for (const auto& p : docx.paragraphs) {
        if (p.text.empty() || p.style != "Normal")
            continue;
        const bool code = std::any_of(p.runs.begin(), p.runs.end(),
                                      [](const test::DocxRun& r) { return r.text.find('\n') != std::string::npos; });
        const std::u32string start = code_points(p.text.substr(0, 8));
        if (before && !code && start.size() >= 2 && is_lower_letter(start[0]) && is_lower_letter(start[1])) {
            const char last = before->text.back();
            if (std::string(".!?:;").find(last) == std::string::npos)
                broken.push_back(before->text.substr(before->text.size() > 40 ? before->text.size() - 40 : 0) + " | " +
                                 p.text.substr(0, 40));
        }
        before = &p;
    }
    return broken;
}

// Pages of a corpus document as a document of their own.
mu::Document pages_of(const std::filesystem::path& pdf, std::vector<int> indexes) {
    return extract_pages(mu::Document::open_file(pdf.string()), indexes);
}

TEST(ExportDocx, ColumnsAreReadDownAndParagraphsGoOnAcrossThem) {
    const auto paper = test::shared_dir() / "corpus" / "multicolumn" / "tracemonkey-2col-14p.pdf";
    // A title over two columns, a listing and a drawn figure; then paragraphs that go on across
    // a column, a table figure and a page.
    // The second page of the article has two columns; this paragraph is in the left one, its
    // footnote mark raised.
    const char* article_paragraph =
        "E-kitap ödünç verme hizmeti yalnızca iki kütüphanede sunulmaktadır. Uşak’taki kütüphanede bu hizmetin "
        "varlığından haberdar olan okur sayısı oldukça düşüktür; tanıtım afişleri ve sosyal medya paylaşımları "
        "yetersiz kalmıştır.3 Çanakkale’de ise gençlerin ilgisi yüksektir; ancak lisans sayısı sınırlı olduğundan "
        "bekleme listeleri uzamaktadır.";
    const struct {
        const char* what;
        mu::Document doc;
        const char* whole_paragraph;
    } cases[] = {
        {"columns set 10 points apart",
         mu::Document::open_file((test::shared_dir() / "corpus" / "multicolumn" / "latex-multicolumn.pdf").string()),
         nullptr},
        {"an article with one page of two columns",
         mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "latex-makale.pdf").string()),
         article_paragraph},
        {"the first pages of a paper", pages_of(paper, {0, 1}), nullptr},
        {"a paper's evaluation pages", pages_of(paper, {9, 10, 11}), nullptr},
    };
    for (const auto& c : cases) {
        const auto file = (test::scratch_dir() / "makale.docx").string();
        export_docx(c.doc, file);
        const test::DocxContents docx = test::read_docx(file);
        ASSERT_TRUE(docx.opened) << docx.error;
        EXPECT_EQ(broken_paragraphs(docx), std::vector<std::string>{}) << c.what;
        if (c.whole_paragraph) {
            const auto body = test::texts_of_style(docx, "Normal");
            EXPECT_NE(std::find(body.begin(), body.end(), c.whole_paragraph), body.end()) << c.what;
        }
    }
}

TEST(ExportDocx, NoReplacementCharacterWherePopplerReadsNone) {
    // Corpus files whose glyphs MuPDF alone reads as U+FFFD in places: a Type 3 font with
    // numbers for glyph names, a ToUnicode map that silences glyphs, fonts with unknown names
    // (the page of the damaged article with most of them).
    const auto corpus = test::shared_dir() / "corpus";
    const struct {
        std::filesystem::path pdf;
        int page;
    } cases[] = {{corpus / "fonts" / "type3-fig2dev.pdf", 1},
                 {corpus / "rotated" / "arabic-rot-pypdf.pdf", 1},
                 {corpus / "damaged" / "3b2-bad-xref-12p.pdf", 3}};
    for (const auto& c : cases) {
        const std::string page = std::to_string(c.page);
        const auto poppler = test::run_process("pdftotext", {"-f", page, "-l", page, c.pdf.string(), "-"});
        ASSERT_EQ(poppler.out.find("\uFFFD"), std::string::npos) << c.pdf;
        const auto file = (test::scratch_dir() / "harfler.docx").string();
        export_docx(pages_of(c.pdf, {c.page - 1}), file);
        const std::string document = test::run_process("unzip", {"-p", file, "word/document.xml"}).out;
        EXPECT_EQ(document.find("\uFFFD"), std::string::npos) << c.pdf;
        EXPECT_FALSE(document.empty()) << c.pdf;
    }
}

}  // namespace
}  // namespace velumo::engine
