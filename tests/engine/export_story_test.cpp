/*
 * Tests the steps that turn PDF pages into a flow of text for export. _page_story reads one page
 * into top rows, bottom rows and events in reading order, where an event holds a paragraph, a
 * picture or a table. Later steps work on these stories: _take_running_margins moves repeating
 * rows out of them, _document_look measures them before roles and heading levels can be asked for,
 * and _continues tells whether _join_paragraphs may merge two paragraphs. Some tests read pages of
 * a stored report, others build lines, paragraphs and stories by hand to try one rule at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/unicode_text.h"
#include "engine/export/detail/export_story.h"
#include "engine/images/images.h"
#include "support/test_images.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// 842 pt high: a box drawn at PDF y with height h has its top at 842 - y - h.
mu::Document page_with_pictures() {
    // The cm matrix gives width, height, x and y: 500 0 0 100 50 600 is 500 wide and 100 high,
    // with its top at 842 - 600 - 100 = 142. The drawing order is not the reading order, as the
    // picture at left 300 is drawn before its neighbour at left 40. The caption's baseline lies at
    // 842 - 334 = 508, just over the last picture's top at 512.
    mu::Document doc = test::make_document({{595, 842,
                                             "BT /F1 12 Tf 72 800 Td (Baslik) Tj ET "
                                             "q 500 0 0 100 50 600 cm /Im1 Do Q "  // top 142
                                             "q 20 0 0 20 300 400 cm /Im2 Do Q "   // top 422, left 300
                                             "q 10 0 0 10 100 300 cm /Im1 Do Q "   // too small
                                             "q 20 0 0 20 40 400 cm /Im2 Do Q "    // top 422, left 40
                                             "BT /F1 10 Tf 50 334 Td (Sekil 2. Kucuk resim) Tj ET "  // above the next
                                             "q 30 0 0 30 50 300 cm /Im3 Do Q "                      // top 512
                                             "BT /F1 12 Tf 72 200 Td (Son satir) Tj ET"}});
    test::add_test_images(doc, 0);
    return doc;
}

// Decodes the picture to 8 bits and compares the samples of all its bands, so one differing
// channel in one pixel is enough to give false.
bool all_of_value(const docx::Picture& picture, unsigned char value) {
    const auto pixels = images::Picture::open_bytes({picture.data.begin(), picture.data.end()}).to_8bit();
    std::vector<unsigned char> samples(static_cast<std::size_t>(pixels.width()) * pixels.height() * pixels.bands());
    pixels.write_samples(samples.data(), samples.size());
    return std::all_of(samples.begin(), samples.end(), [&](unsigned char v) { return v == value; });
}

// The first n characters (code points).
std::string start_of(const std::string& text, std::size_t n) {
    // Counting bytes could cut a letter such as ü, two bytes in UTF-8, in half. A text shorter
    // than n comes back whole, as substr stops at the end.
    std::string out;
    for (char32_t c : code_points(text).substr(0, n))
        append_utf8(out, c);
    return out;
}

std::string text_of(const StoryEvent& event) {
    if (const auto* p = std::get_if<ExportParagraph>(&event.content))
        return p->text;
    // What is neither a paragraph nor a picture is taken for a table, so a further kind of event
    // would need its own branch here.
    return std::holds_alternative<StoryImage>(event.content) ? "<resim>" : "<tablo>";
}

std::vector<std::string> texts_of(const std::vector<StoryEvent>& events) {
    std::vector<std::string> texts;
    for (const StoryEvent& event : events)
        texts.push_back(text_of(event));
    return texts;
}

TEST(ExportStory, PicturesComeInReadingOrderEachWithItsCaptionAfterIt) {
    mu::Document doc = page_with_pictures();
    auto page = doc.load_page(0);
    const PageStory story = _page_story(page.get(), true);
    // The title stands apart at the top edge, where a running header would stand.
    ASSERT_EQ(story.top.size(), 1u);
    EXPECT_EQ(story.top[0].text, "Baslik");
    // Five pictures are drawn but four arrive: the 10 pt one is dropped while the 20 pt ones stay.
    // The caption follows its picture although it is printed above it.
    EXPECT_EQ(texts_of(story.events), (std::vector<std::string>{"<resim>", "<resim>", "<resim>", "<resim>",
                                                                "Sekil 2. Kucuk resim", "Son satir"}));
    // Reading order is by top, then by left: the two pictures at top 422 come as left 40 and left
    // 300, against the order in which they were drawn.
    const struct {
        double top, left, width;
        docx::PictureFormat format;
    } pictures[] = {{142, 50, 500, docx::PictureFormat::jpeg},
                    {422, 40, 20, docx::PictureFormat::png},
                    {422, 300, 20, docx::PictureFormat::png},
                    {512, 50, 30, docx::PictureFormat::png}};
    for (int i = 0; i < 4; ++i) {
        const auto& event = story.events[static_cast<std::size_t>(i)];
        const auto* image = std::get_if<StoryImage>(&event.content);
        ASSERT_NE(image, nullptr) << i;
        EXPECT_NEAR(event.box.y0, pictures[i].top, 0.01) << i;
        EXPECT_NEAR(event.box.x0, pictures[i].left, 0.01) << i;
        EXPECT_NEAR(image->width, pictures[i].width, 0.01) << i;
        EXPECT_EQ(image->picture.format, pictures[i].format) << i;
        EXPECT_EQ(image->caption_after, i == 3) << i;
    }
    // The stored JPEG is handed on as it is; the masked picture and the stencil are drawn as the
    // page shows them (the stencil in black, the page's fill colour being unknown here).
    const auto& jpeg = std::get<StoryImage>(story.events[0].content).picture;
    EXPECT_EQ(jpeg.pixel_width, 40);
    EXPECT_EQ(jpeg.pixel_height, 20);
    EXPECT_TRUE(all_of_value(std::get<StoryImage>(story.events[1].content).picture, 255));
    EXPECT_TRUE(all_of_value(std::get<StoryImage>(story.events[3].content).picture, 0));

    // Read for text only, the pictures are left out.
    EXPECT_EQ(texts_of(_page_story(page.get(), false).events),
              (std::vector<std::string>{"Sekil 2. Kucuk resim", "Son satir"}));
}

TEST(ExportStory, AReportPageReadsItsColumnsAndSetsItsRunningLinesApart) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "lo-rapor.pdf").string());
    auto page = doc.load_page(1);
    const PageStory story = _page_story(page.get(), false);
    ASSERT_EQ(story.top.size(), 1u);
    EXPECT_EQ(story.top[0].text, "KİM-2025/014 · Çamlıköy Belediyesi Kültür İşleri Müdürlüğü");
    ASSERT_EQ(story.bottom.size(), 1u);
    EXPECT_EQ(story.bottom[0].text, "Sayfa 2 / 2");
    // Twelve characters tell these paragraphs apart. The sentence split between the columns is
    // still two events here, the second starting with "kale'de ise"; joining such halves is the
    // work of _continues and _join_paragraphs.
    std::vector<std::string> starts;
    for (const StoryEvent& event : story.events)
        starts.push_back(start_of(text_of(event), 12));
    // The left column, then the right one (whose first line goes on with the left's last), then
    // the heading under both; the list items and the signature lines in their order.
    EXPECT_EQ(starts, (std::vector<std::string>{"Arşivdeki en", "3. Gezici Kü", "Gezici kütüp", "Sürücümüz Öm",
                                                "kale'de ise ", "Ziyaret edil", "4. 2025 Yılı", "• Okuma salo",
                                                "• Görme enge", "• Şanlıurfa ", "• Dijital ar", "• Iğdır'daki",
                                                "Raporun ekle", "Ayşe Işıkoğl", "Kütüphane Mü", "Bu belge yaz"}));
    const auto& signature = std::get<ExportParagraph>(story.events[13].content);
    EXPECT_EQ(signature.alignment, docx::Alignment::right);
    const auto& item = std::get<ExportParagraph>(story.events[7].content);
    // The bullet is recorded in marker and also stays in the text, as the start "• Okuma salo"
    // shows.
    ASSERT_TRUE(item.marker);
    EXPECT_EQ(item.marker->kind, ListKind::bullet);
    // The indented first line is the paragraph's own, and words broken at line ends are whole.
    const auto& first = std::get<ExportParagraph>(story.events[0].content);
    EXPECT_GT(first.first_indent, 20);
    EXPECT_EQ(first.alignment, docx::Alignment::justified);
    EXPECT_NE(first.text.find("sayısallaştırılmış"), std::string::npos);
}

// Makes a line of one 10 pt span, with line and span sharing text, box and origin. The box runs
// from 8 above the baseline to 2.5 below it: x0 72, baseline 100 and width 40 give 72, 92, 112,
// 102.5.
LineRecord cell(const std::string& text, double x0, double baseline, double width) {
    TextSpan span;
    span.text = text;
    span.bbox = {x0, baseline - 8, x0 + width, baseline + 2.5};
    span.origin = {x0, baseline};
    span.size = 10;
    LineRecord line;
    line.text = text;
    line.bbox = span.bbox;
    line.origin = span.origin;
    line.size = 10;
    line.spans = {span};
    return line;
}

TEST(ExportTables, AlignedShortCellsAreATableColumnsOfProseAreNot) {
    std::vector<LineRecord> table;
    const char* rows[][3] = {
        {"İl", "Nüfus", "Alan"}, {"İzmir", "4.462", "11.891"}, {"Iğdır", "203", "3.664"}, {"Muğla", "1.048", "12.654"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table.push_back(cell(rows[r][c], 72 + 150 * c, 100 + 14 * r, 40));
    // One flag for each line, in the same order. _aligned_tables sets the flags of the lines it
    // puts into a table; here all 12 must end up set.
    std::vector<bool> taken(table.size(), false);
    const auto found = _aligned_tables(table, {}, taken);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].table.rows.size(), 4u);
    EXPECT_EQ(found[0].table.widths.size(), 3u);
    EXPECT_EQ(found[0].table.rows[2][0].text, "Iğdır");
    EXPECT_EQ(found[0].table.rows[3][2].text, "12.654");
    EXPECT_EQ(found[0].lines.size(), 12u);
    EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](bool t) { return t; }));

    std::vector<LineRecord> prose;
    for (int r = 0; r < 4; ++r) {
        prose.push_back(cell("sol sütunun uzun bir satırı burada devam eder", 72, 100 + 12 * r, 218));
        prose.push_back(cell("sağ sütunun uzun bir satırı da aynı biçimde sürer", 310, 100 + 12 * r, 218));
    }
    std::vector<bool> none(prose.size(), false);
    EXPECT_TRUE(_aligned_tables(prose, {}, none).empty());
}

TEST(ExportTables, ARuledGridKeepsItsCells) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "lo-rapor.pdf").string());
    auto page = doc.load_page(0);
    const PageStory story = _page_story(page.get(), false);
    const auto table = std::find_if(story.events.begin(), story.events.end(),
                                    [](const StoryEvent& e) { return std::holds_alternative<ExportTable>(e.content); });
    ASSERT_NE(table, story.events.end());
    const auto& t = std::get<ExportTable>(table->content);
    EXPECT_TRUE(t.ruled);
    ASSERT_EQ(t.rows.size(), 7u);  // the double rule above the total holds no row of its own
    std::vector<std::string> last;
    for (const ExportParagraph& c : t.rows.back())
        last.push_back(c.text);
    EXPECT_EQ(last, (std::vector<std::string>{"Toplam", "3.640", "%100"}));
    EXPECT_TRUE(t.rows.front().front().bold);
    // Figures line up at their right edges.
    EXPECT_EQ(t.alignments,
              (std::vector<docx::Alignment>{docx::Alignment::left, docx::Alignment::right, docx::Alignment::right}));
}

ExportParagraph paragraph(const std::string& text, double size = 10, bool bold = false) {
    ExportParagraph p;
    p.runs = {{text, size, bold ? SPAN_BOLD : 0, 0, 0}};
    p.text = text;
    p.size = size;
    p.bold = bold;
    return p;
}

// The cases part the signs that _continues weighs. A hyphen at the end or a small letter at the
// start carries the sentence on; a capital, as in "Ağrı'ya", is accepted after a full last line
// without a full stop. An indent, another size or another weight starts a new paragraph even
// before a small letter.
TEST(ExportDocument, AParagraphGoesOnOnlyWhereItsSentenceDoes) {
    auto full = [](ExportParagraph p) {
        p.full_last_line = true;
        return p;
    };
    auto indented = [](ExportParagraph p) {
        p.first_indent = 12;
        return p;
    };
    const struct {
        const char* what;
        ExportParagraph before, after;
        bool continues;
        const char* joined;
    } cases[] = {
        {"a word broken at the column end", paragraph("büyük ilgi Çanak-"), paragraph("kale'de görüldü."), true,
         "büyük ilgi Çanakkale'de görüldü."},
        {"a sentence going on in lower case", paragraph("okurların isteği"), paragraph("üzerine açıldı."), true,
         "okurların isteği üzerine açıldı."},
        {"a full last line without a full stop", full(paragraph("ilk kez il sınırlarının dışına")),
         paragraph("Ağrı'ya gitti."), true, "ilk kez il sınırlarının dışına Ağrı'ya gitti."},
        {"a finished sentence", full(paragraph("kutulara yerleştirildi.")), paragraph("Arşivdeki en eski belge"), false,
         ""},
        {"an indented first line", paragraph("okurların isteği"), indented(paragraph("yeni paragraf")), false, ""},
        {"another size", paragraph("okurların isteği"), paragraph("üzerine", 8), false, ""},
        {"bold after regular", paragraph("okurların isteği"), paragraph("üzerine", 10, true), false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_continues(c.before, c.after), c.continues) << c.what;
        if (!c.continues)
            continue;
        // _join_paragraphs changes its first argument, so it gets a copy of the constant case.
        ExportParagraph joined = c.before;
        _join_paragraphs(joined, c.after);
        // A broken word loses its hyphen and gets no space: "Çanak-" and "kale'de" give
        // "Çanakkale'de". In the other joined cases one space goes between the halves.
        EXPECT_EQ(joined.text, c.joined) << c.what;
        // Both halves have the same style, so their runs must merge into one.
        EXPECT_EQ(joined.runs.size(), 1u) << c.what;
    }
}

// Builds a story by hand. The body paragraphs all share one box, so a test using this must not
// depend on where they stand.
PageStory page_of(std::vector<ExportParagraph> top, std::vector<std::string> body,
                  std::vector<ExportParagraph> bottom) {
    PageStory page;
    page.page = {0, 0, 595, 842};
    page.top = std::move(top);
    page.bottom = std::move(bottom);
    for (const std::string& text : body)
        page.events.push_back({{72, 100, 500, 112}, paragraph(text)});
    return page;
}

TEST(ExportDocument, RowsThatRepeatWithTheirPageNumberAreRunningHeadersAndFooters) {
    std::vector<PageStory> pages;
    for (int i = 1; i <= 3; ++i)
        pages.push_back(page_of({paragraph(i == 1 ? "Kapak başlığı" : "Faaliyet Raporu 2024")}, {"Metin"},
                                {paragraph("Sayfa " + std::to_string(i) + " / 3")}));
    // Running rows are moved out of the stories and a top row that does not run goes back into the
    // events, so pages has changed after this call.
    const RunningMargins margins = _take_running_margins(pages);
    ASSERT_TRUE(margins.header);
    EXPECT_EQ(margins.header->parts.at(0).text, "Faaliyet Raporu 2024");
    EXPECT_EQ(margins.header->page, 1);
    ASSERT_TRUE(margins.footer);
    EXPECT_EQ(margins.footer->parts.at(0).text, "Sayfa 1 / 3");
    EXPECT_EQ(margins.footer->numbers.size(), 3u);
    // Each entry pairs a page index, counted from 0, with the numbers in that page's row: "Sayfa 3
    // / 3" at index 2 gives {2, {3, 3}}.
    EXPECT_EQ(margins.footer->numbers[2], (std::pair<int, std::vector<int>>{2, {3, 3}}));
    // The first page's own title does not repeat: it stays in the text, at the top.
    EXPECT_EQ(texts_of(pages[0].events), (std::vector<std::string>{"Kapak başlığı", "Metin"}));
    EXPECT_EQ(texts_of(pages[1].events), std::vector<std::string>{"Metin"});
    EXPECT_TRUE(pages[2].top.empty() && pages[2].bottom.empty());

    // A lone page number runs even on a document of one page; other text there does not.
    for (const auto& [row, runs] : std::vector<std::pair<std::string, bool>>{{"- 1 -", true},
                                                                             {"xii", true},
                                                                             {"Sayfa 2", true},
                                                                             {"Page 3 of 9", true},
                                                                             {"– 4 –", true},
                                                                             {"Rapor 2024", false},
                                                                             {"1. Giriş", false}}) {
        // One page offers nothing to compare with, so the wording decides: "xii" counts as a page
        // number, while "Rapor 2024" and "1. Giriş" hold digits but are text. The number need not
        // fit the page's place, as "Page 3 of 9" on this first page shows.
        std::vector<PageStory> one = {page_of({}, {"Metin"}, {paragraph(row)})};
        EXPECT_EQ(_take_running_margins(one).footer.has_value(), runs) << row;
    }
}

TEST(ExportDocument, HeadingLevelsFollowTheSizesAboveTheBodyText) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "lo-rapor.pdf").string());
    // The stories of all pages are collected first, since the look that roles and levels are
    // measured against is taken from the whole document.
    std::vector<PageStory> pages;
    for (int i = 0; i < doc.page_count(); ++i) {
        auto page = doc.load_page(i);
        pages.push_back(_page_story(page.get(), false));
    }
    const DocumentLook look = _document_look(pages);
    EXPECT_EQ(look.body_size, 11);
    std::vector<std::pair<std::string, int>> headings;
    std::vector<std::string> captions;
    for (const PageStory& page : pages)
        for (const StoryEvent& event : page.events)
            if (const auto* p = std::get_if<ExportParagraph>(&event.content)) {
                const Role role = _role_of(*p, look);
                if (role == Role::heading)
                    headings.push_back({p->text, _heading_level(*p, look)});
                else if (role == Role::caption)
                    captions.push_back(p->text);
            }
    EXPECT_EQ(headings,
              (std::vector<std::pair<std::string, int>>{{"Çamlıköy Halk Kütüphanesi 2024 Yılı Faaliyet Raporu", 1},
                                                        {"1. Genel Değerlendirme", 2},
                                                        {"2. Dijital Arşiv Çalışmaları", 2},
                                                        {"3. Gezici Kütüphane", 2},
                                                        {"4. 2025 Yılı İçin Öneriler", 2}}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Tablo 1. Bağışlanan kitapların türlere göre dağılımı",
                                                  "Şekil 1. Aylara göre ziyaretçi sayısı (2024)"}));
    // What follows the number matters: a colon, or a full stop as in "Tablo 1.", goes with a
    // caption, while a number followed by running words belongs to a sentence.
    EXPECT_FALSE(_is_caption("Figure 7 shows basic trace tree compilation"));
    EXPECT_TRUE(_is_caption("Figure 7: Nested trees"));
}

}  // namespace
}  // namespace velumo::engine
