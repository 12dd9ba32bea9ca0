/*
 * Checks how annotations are made, changed, moved and deleted, and how an area is redacted, on
 * small PDFs built in memory. The adding functions return an object number, which the tests look
 * up on a page they have already loaded before reading the annotation's entries. Where the drawn
 * result matters, the document is saved and opened again and its text or pixels are examined. The
 * failing cases check the Turkish message or that the document stays as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_common.h"
#include "engine/annotations/annotations_markup.h"
#include "engine/annotations/annotations_moves.h"
#include "engine/annotations/annotations_redaction.h"
#include "engine/annotations/annotations_shapes.h"
#include "engine/annotations/annotations_stamps.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/annotations/detail/annotation_steps.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_geometry.h"
#include "session/session.h"
#include "support/damaged_files.h"
#include "support/failure_of.h"
#include "support/hostile_files.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"

namespace velumo::engine {
namespace {

using test::failure_of;

// Has letters outside Latin-1, which the standard Helvetica encodings cannot show.
const std::string TURKISH = "Iğdır, Şanlıurfa, İzmir, ağaç, öğün";

// Two lines of Helvetica text: baselines at page y 142 and 162.
mu::Document two_lines(int rotate = 0) {
    return test::make_document({{595, 842,
                                 "BT /F1 12 Tf 72 700 Td (Birinci satir burada) Tj ET "
                                 "BT /F1 12 Tf 72 680 Td (Ikinci satir orada) Tj ET",
                                 rotate}});
}

mu::Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return mu::Bytes(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path image_fixture(const char* name) { return test::shared_dir() / "fixtures-tr/images" / name; }

// The key is a raw dictionary key such as "T" or "Subj". MuPDF decodes the PDF string to UTF-8,
// and the result is copied into a std::string before it is returned.
std::string text_of(pdf_annot* annot, const char* key) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_to_text_string(ctx, pdf_dict_gets(ctx, pdf_annot_obj(ctx, annot), key));
    });
}

// Reads the first stroke only. The points come back in page coordinates with y running down, so
// they compare directly with those given to add_ink.
std::vector<Point> ink_points(pdf_annot* annot) {
    std::vector<Point> points;
    const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_ink_list_stroke_count(ctx, annot, 0); });
    for (int k = 0; k < n; ++k) {
        const fz_point p =
            mu::call([&](fz_context* ctx) noexcept { return pdf_annot_ink_list_stroke_vertex(ctx, annot, 0, k); });
        points.push_back({p.x, p.y});
    }
    return points;
}

Rgb color_of(pdf_annot* annot) {
    // MuPDF may write up to four components, for CMYK, so the array has four places although three
    // are returned.
    float c[4] = {};
    int n = 0;
    mu::call([&](fz_context* ctx) noexcept { pdf_annot_color(ctx, annot, &n, c); });
    return {c[0], c[1], c[2]};
}

void expect_color(const Rgb& got, const Rgb& want) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 0.002);
}

// The font a text box's appearance sets its text in.
std::string appearance_font(pdf_annot* annot) {
    return mu::call([&](fz_context* ctx) noexcept {
        // Takes the first font in the resources of the normal appearance, the drawing a reader
        // shows, rather than a font named elsewhere in the annotation.
        pdf_obj* fonts = pdf_dict_getp(ctx, pdf_dict_getp(ctx, pdf_annot_obj(ctx, annot), "AP/N"), "Resources/Font");
        return pdf_dict_get_name(ctx, pdf_dict_get_val(ctx, fonts, 0), PDF_NAME(BaseFont));
    });
}

TEST(ColorText, FourDecimalsOutAndExactlyThreeNumbersIn) {
    EXPECT_EQ(_color_text({0, 0, 0}), "0.0000,0.0000,0.0000");
    // 0.123456 is rounded to 0.1235, not cut to 0.1234.
    EXPECT_EQ(_color_text({1, 0.5, 0.123456}), "1.0000,0.5000,0.1235");
    struct Case {
        const char* text;
        Rgb color;
    };
    // White space around a number is allowed. A wrong count, an empty field, a word or a NaN makes
    // the whole text count as black: "0.1,0.2,x" does not keep its first two numbers.
    const Case cases[] = {
        {"0.1000,0.2000,0.3000", {0.1, 0.2, 0.3}},
        {" 0.5 ,1,\t0.25 ", {0.5, 1, 0.25}},
        {"", {0, 0, 0}},
        {"0.1,0.2", {0, 0, 0}},
        {"0.1,0.2,0.3,0.4", {0, 0, 0}},
        {"0.1,,0.3", {0, 0, 0}},
        {"kırmızı", {0, 0, 0}},
        {"0.1,0.2,x", {0, 0, 0}},
        {"nan,0,0", {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_color_from_text(c.text), c.color) << c.text;
}

TEST(FittedRect, KeepsTheAspectCentredWithAnEightPointMinimum) {
    struct Case {
        double w, h;
        Rect fitted;
    };
    const Rect r{100, 100, 200, 200};
    // The scale is the smaller of 100 / w and 100 / h. 1000 x 100 becomes 100 x 10, centred on 150
    // as 145 to 155; 10 x 1000 would be 1 wide and is raised to 8, giving 146 to 154. A size of
    // zero or less has no aspect, so the area is returned unchanged.
    const Case cases[] = {
        {1000, 10, {100, 146, 200, 154}},  // 100 x 1 -> 8 high, centred
        {1000, 100, {100, 145, 200, 155}},
        {200, 100, {100, 125, 200, 175}},
        {10, 1000, {146, 100, 154, 200}},
        {0, 50, r},
        {50, -1, r},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_fitted_rect(r, c.w, c.h), c.fitted) << c.w << " x " << c.h;
}

TEST(ShiftRect, PushesBackInsideWithoutResizing) {
    const Rect page{0, 0, 595, 842};
    struct Case {
        Rect r;
        double dx, dy;
        Rect moved;
    };
    // In the third case x becomes 550 to 630, which is 35 past the edge at 595, so the result is
    // 515 to 595; y is 38 too low and ends at 812 to 842. The last rectangle is 710 x 910 and
    // cannot fit: its left is 595 - 710 = -115 and its top 842 - 910 = -68.
    const Case cases[] = {
        {{20, 100, 120, 150}, -50, 0, {0, 100, 100, 150}},    {{100, 30, 200, 60}, 0, -100, {100, 0, 200, 30}},
        {{500, 800, 580, 830}, 50, 50, {515, 812, 595, 842}}, {{100, 100, 200, 200}, 10, -20, {110, 80, 210, 180}},
        {{-10, -10, 700, 900}, 0, 0, {-115, -68, 595, 842}},  // larger than the page: right and bottom edges hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(shift_rect(c.r, c.dx, c.dy, page), c.moved) << c.dx << ", " << c.dy;
}

TEST(MarkWords, MarksEveryWholeWordOnEveryLineInOneAnnotation) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    const Rect across{100, 140, 130, 158};  // touches words of both lines, none wholly
    const std::vector<Rect> words = words_in_rect(doc, 0, across);
    ASSERT_GE(words.size(), 2u);
    // Makes sure that the sample really spans two lines; otherwise the loop below would not test
    // marking across lines.
    EXPECT_NE(words.front().y0, words.back().y0);

    struct Kind {
        const char* kind;
        enum pdf_annot_type type;
    };
    for (Kind k : {Kind{"highlight", PDF_ANNOT_HIGHLIGHT}, Kind{"underline", PDF_ANNOT_UNDERLINE},
                   Kind{"strike", PDF_ANNOT_STRIKE_OUT}}) {
        // The page was loaded before the mark was made, and the lookup on it must still find the
        // new annotation.
        auto annot = annot_by_xref(page.get(), mark_words(doc, 0, across, k.kind));
        pdf_annot* a = annot.get();
        EXPECT_EQ(mu::call([&](fz_context* ctx) noexcept { return pdf_annot_type(ctx, a); }), k.type);
        const int quads = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_quad_point_count(ctx, a); });
        // One quadrilateral for each word, in the order words_in_rect gives them. The count is
        // asserted first, because the loop uses the same index for both lists.
        ASSERT_EQ(quads, static_cast<int>(words.size())) << k.kind;
        for (int i = 0; i < quads; ++i) {
            const fz_quad q = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_quad_point(ctx, a, i); });
            test::expect_near(rect_of(fz_rect_from_quad(q)), words[static_cast<std::size_t>(i)], 0.01, k.kind);
        }
    }

    // Over empty page space the dragged rectangle itself is marked.
    auto empty = annot_by_xref(page.get(), mark_words(doc, 0, {300, 500, 200, 400}, "highlight"));
    const fz_quad q = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_quad_point(ctx, empty.get(), 0); });
    test::expect_near(rect_of(fz_rect_from_quad(q)), {200, 400, 300, 500}, 0.01);

    EXPECT_EQ(failure_of([&] { mark_words(doc, 0, across, "squiggly"); }), "Bilinmeyen işaret.");
    // Three kinds and the mark over empty space make four, so the refused kind has added nothing.
    EXPECT_EQ(test::annotation_subtypes(page.get()).size(), 4u);
}

TEST(Notes, SitAtThePointWithTheirTextAndNoteIcon) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    auto note = annot_by_xref(page.get(), add_note(doc, 0, {300, 400}, "Kontrol edilecek: ığüşöç"));
    pdf_annot* a = note.get();
    // MuPDF's drawing of the icon may widen its rectangle by a point.
    const Rect r = annot_rect(a);
    EXPECT_NEAR(r.x0, 300, 1.5);
    EXPECT_NEAR(r.y0, 400, 1.5);
    EXPECT_GT(r.width(), 0);
    EXPECT_EQ(std::string(mu::call([&](fz_context* ctx) noexcept { return pdf_annot_icon_name(ctx, a); })), "Note");
    EXPECT_EQ(text_of(a, "Contents"), "Kontrol edilecek: ığüşöç");
}

TEST(TextBox, ShowsTurkishInTheProgramFontAndKeepsItsEditingState) {
    for (int rotate : {0, 90}) {
        mu::Document doc = two_lines(rotate);
        int xref = 0;
        {
            auto page = doc.load_page(0);
            auto box =
                annot_by_xref(page.get(), add_movable_text(doc, 0, {100, 300, 450, 360}, TURKISH, 16, {0.6, 0, 0}));
            // The number is kept because the holders of the page and the box end with this block,
            // before the document is saved.
            xref = xref_of(box.get());
            // The text size is kept in the author entry and the colour in the subject, as text.
            // stored_text_box_style reads them when the box is edited or moved, so their format
            // must stay readable to it.
            EXPECT_EQ(text_of(box.get(), "T"), "16.00");
            EXPECT_EQ(text_of(box.get(), "Subj"), "0.6000,0.0000,0.0000");
            EXPECT_EQ(text_of(box.get(), "Contents"), TURKISH);
            EXPECT_EQ(appearance_font(box.get()), "NotoSans-Regular");
            test::expect_near(annot_rect(box.get()), {100, 300, 450, 360}, 0.01);
        }
        // What a reader of the saved file sees: the letters as typed, upright, inside the box.
        mu::Document saved = test::reopened(doc);
        // Without this flag the test would pass when no line matched at all.
        bool found = false;
        for (const test::ShownLine& line : test::shown_lines(saved, 0))
            if (line.text == TURKISH) {
                found = true;
                // The direction is that of the page as shown, so the text must run to the right on
                // the turned page too.
                EXPECT_EQ(line.direction, (Point{1, 0})) << rotate;
                EXPECT_NEAR(line.size, 16, 0.01);
                // 0.6 x 255 = 153, which is 0x99.
                EXPECT_EQ(line.color, 0x990000u);
                EXPECT_TRUE((Rect{100, 300, 450, 360}.contains(line.origin))) << rotate;
            }
        EXPECT_TRUE(found) << rotate;
        auto page = saved.load_page(0);
        // The object number must survive saving, so that the box can still be found by it in the
        // reopened file.
        EXPECT_TRUE(annot_by_xref(page.get(), xref));
    }
}

TEST(TextBox, UpdateChangesTextSizeAndColourButNotThePlace) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    auto box = annot_by_xref(page.get(), add_movable_text(doc, 0, {100, 300, 400, 360}, "eski metin", 14, {0, 0, 0}));
    // An annotation that exists but is no text box. Updating it below must fail with the same
    // message as a number that is not on the page.
    auto stamp = annot_by_xref(
        page.get(), add_image_stamp(doc, 0, {100, 500, 200, 600}, file_bytes(image_fixture("serit-1000x10.png"))));
    update_movable_text(doc, 0, xref_of(box.get()), "Yeni: Şırnak", 20, {0, 0, 1});

    EXPECT_EQ(text_of(box.get(), "T"), "20.00");
    EXPECT_EQ(text_of(box.get(), "Subj"), "0.0000,0.0000,1.0000");
    EXPECT_EQ(stored_text_box_style(box.get()).size, 20);
    EXPECT_EQ(stored_text_box_style(box.get()).color, (Rgb{0, 0, 1}));
    test::expect_near(annot_rect(box.get()), {100, 300, 400, 360}, 0.01);
    // Read from the saved file, so this checks the redrawn appearance and not just the entries.
    // The old text must be gone from it.
    const std::string text = test::shown_text(test::reopened(doc), 0);
    EXPECT_NE(text.find("Yeni: Şırnak"), std::string::npos);
    EXPECT_EQ(text.find("eski metin"), std::string::npos);

    EXPECT_EQ(failure_of([&] { update_movable_text(doc, 0, xref_of(stamp.get()), "x", 12, {}); }),
              "Yazı kutusu bulunamadı.");
    EXPECT_EQ(failure_of([&] { update_movable_text(doc, 0, 99999, "x", 12, {}); }), "Yazı kutusu bulunamadı.");
}

TEST(TextBox, TooShortForItsTextGrowsDownwardsOnBothAddAndUpdate) {
    const std::string text = "Taslak: Güneşli Iğdır çiçekleri";
    for (int rotate : {0, 90}) {
        mu::Document doc = two_lines(rotate);
        int xref = 0;
        {
            auto page = doc.load_page(0);
            // The box is 180 wide and 30 high, too small for this text at size 14 once it wraps.
            auto box = annot_by_xref(page.get(), add_movable_text(doc, 0, {100, 300, 280, 330}, text, 14, {0, 0, 0}));
            xref = xref_of(box.get());
            const Rect grown = annot_rect(box.get());
            // The bottom edge is replaced by the expected value, so this compares the three edges
            // that must not move. The growth is checked on the next line.
            test::expect_near({grown.x0, grown.y0, grown.x1, 330}, {100, 300, 280, 330}, 0.01);
            EXPECT_GT(grown.y1, 335) << rotate;
            // A longer text on update grows it again; the top-left corner stays.
            update_movable_text(doc, 0, xref_of(box.get()), text + " ve " + text, 14, {0, 0, 0});
            // The doubled text needs more lines, so the box must gain more than the height of one
            // line at size 14.
            EXPECT_GT(annot_rect(box.get()).y1, grown.y1 + 14) << rotate;
            EXPECT_NEAR(annot_rect(box.get()).y0, 300, 0.01);
        }
        mu::Document saved = test::reopened(doc);
        auto page = saved.load_page(0);
        const Rect box = annot_rect(annot_by_xref(page.get(), xref).get());
        std::string shown;
        for (const test::ShownLine& line : test::shown_lines(saved, 0)) {
            // The page's own two lines are left out; only text set inside the box is collected.
            if (!box.contains(line.origin))
                continue;
            shown += line.text + " ";
            // The whole line, its descenders too, lies inside the box the appearance clips to.
            EXPECT_LE(line.origin.y + 0.25 * line.size, box.y1) << line.text << " " << rotate;
        }
        // The box wraps at spaces, and the loop adds one after each line. An equal result means
        // that no word was lost, repeated or split.
        EXPECT_EQ(shown, text + " ve " + text + " ") << rotate;
    }
}

TEST(TextBox, StoredStyleFallsBackToFourteenAndBlack) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    auto box = annot_by_xref(page.get(), add_movable_text(doc, 0, {100, 300, 400, 360}, "metin", 12, {1, 0, 0}));
    pdf_annot* a = box.get();
    // Puts an author's name and a colour word where the size and colour are kept. The box was made
    // with size 12 in red, so the 14 and black below can come only from the fallback.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_set_annot_author(ctx, a, "yazar");
        pdf_dict_puts_drop(ctx, pdf_annot_obj(ctx, a), "Subj", pdf_new_text_string(ctx, "kırmızı"));
    });
    EXPECT_EQ(stored_text_box_style(a).size, 14);
    EXPECT_EQ(stored_text_box_style(a).color, (Rgb{0, 0, 0}));
}

TEST(ImageStamp, ShowsTheImageUndistortedWithoutAddingPages) {
    for (int rotate : {0, 90}) {
        mu::Document doc = two_lines(rotate);
        int xref = 0;
        {
            auto page = doc.load_page(0);
            auto stamp = annot_by_xref(page.get(), add_image_stamp(doc, 0, {100, 200, 200, 300},
                                                                   file_bytes(image_fixture("serit-1000x10.png"))));
            xref = xref_of(stamp.get());
            // 1000 x 10 fitted into 100 x 100 would be 1 high and is raised to 8, centred on y =
            // 250.
            test::expect_near(annot_rect(stamp.get()), {100, 246, 200, 254}, 0.01);
            EXPECT_EQ(text_of(stamp.get(), "Contents"), "Velumo Pro");
            pdf_obj* form = test::normal_appearance(stamp.get());
            // An image is drawn in a unit square, so the matrix scales it to the 100 x 8 of the
            // fitted box. The form's BBox has the same size and starts at 0, 0; the annotation's
            // rectangle puts it in place.
            EXPECT_EQ(test::stream_text(form), "q\n100.00 0 0 8.00 0 0 cm\n/Im0 Do\nQ\n");
            const fz_rect bbox =
                mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_rect(ctx, form, PDF_NAME(BBox)); });
            EXPECT_EQ(rect_of(bbox), (Rect{0, 0, 100, 8}));
            // MuPDF redrawing its annotations later must not replace the image with its own stamp.
            mu::call([&](fz_context* ctx) noexcept {
                // Marks the appearance as due for redrawing; pdf_update_page then acts on such
                // marks.
                pdf_annot_request_resynthesis(ctx, stamp.get());
                pdf_update_page(ctx, page.get());
            });
            // The same object, not just an equal one: the appearance has not been replaced.
            EXPECT_EQ(test::normal_appearance(stamp.get()), form);
        }
        EXPECT_EQ(doc.page_count(), 1);
        // Saved and read again, the stripe fills the fitted box, lying as on the page shown.
        mu::Document saved = test::reopened(doc);
        EXPECT_EQ(saved.page_count(), 1);
        EXPECT_GT(test::inked_pixels(saved, 0, {102, 247, 198, 253}), 400) << rotate;
        // The part of the requested area above the fitted box stays blank, so the image was not
        // stretched to fill it.
        EXPECT_EQ(test::inked_pixels(saved, 0, {100, 200, 200, 244}), 0) << rotate;
        auto page = saved.load_page(0);
        EXPECT_TRUE(annot_by_xref(page.get(), xref));
    }
}

TEST(ImageStamp, TakesFilesAndBytesOfEveryKindTheEditorReads) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    struct Case {
        const char* name;
        Rect fitted;  // in the area 100..400 x 100..400
    };
    // The area is 300 x 300. 1000 x 100 becomes 300 x 30, which is 235 to 265 when centred on 250,
    // and 800 x 600 becomes 300 x 225, from 137.5 to 362.5. A square image fills the area.
    const Case cases[] = {
        {"damga-1000x100.png", {100, 235, 400, 265}},
        {"imza-seffaf.webp", {100, 195, 400, 305}},
        {"cmyk-800x600.jpg", {100, 137.5, 400, 362.5}},
        {"derin-16bit-512.png", {100, 100, 400, 400}},
    };
    for (const Case& c : cases) {
        auto from_file = annot_by_xref(
            page.get(), place_image(doc, 0, {100, 100, 400, 400}, {"file", image_fixture(c.name).string()}));
        test::expect_near(annot_rect(from_file.get()), c.fitted, 0.01, c.name);
        const mu::Bytes bytes = file_bytes(image_fixture(c.name));
        // The string is built from a pair of iterators, so zero bytes inside the image do not end
        // it. The same image must land in the same place whether it comes by path or by content.
        auto from_bytes = annot_by_xref(
            page.get(), place_image(doc, 0, {100, 100, 400, 400}, {"bytes", std::string(bytes.begin(), bytes.end())}));
        test::expect_near(annot_rect(from_bytes.get()), c.fitted, 0.01, c.name);
    }
    EXPECT_EQ(doc.page_count(), 1);
    const std::string missing = (test::scratch_dir() / "yok.png").string();
    // Only the file name is searched for, so the rest of the message may change.
    EXPECT_NE(failure_of([&] {
                  place_image(doc, 0, {100, 100, 400, 400}, {"file", missing});
              }).find("yok.png"),
              std::string::npos);
}

TEST(ImageStamp, DataThatIsNoImageLeavesTheDocumentAsItWas) {
    Session session;
    session.adopt(two_lines(), std::nullopt, "");
    // No data, plain text and the start of a PDF. MuPDF can open PDFs too, but one is not accepted
    // here as an image.
    for (const char* data : {"", "bu bir resim değil", "%PDF-1.4\n"}) {
        // The session restores the document from its snapshot.
        const mu::Bytes before = test::bytes_of(mu::Document::open_bytes(session.snapshot()));
        EXPECT_THROW(session.mutate([&](mu::Document& doc) {
            add_image_stamp(doc, 0, {100, 100, 200, 200}, mu::Bytes(data, data + std::strlen(data)));
        }),
                     Failure)
            << data;
        // Both sides were opened from the same snapshot, so equal bytes mean that nothing of the
        // failed stamp stayed behind.
        EXPECT_EQ(test::bytes_of(session.doc()), before);
    }
}

TEST(Shapes, RectanglesAndInkCarryTheirColoursAndWidths) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    // Given from right to left; the stored rectangle has its corners in order, 200 to 300 and 250
    // to 300.
    auto square = annot_by_xref(page.get(), add_rect_annot(doc, 0, {300, 300, 200, 250}));
    test::expect_near(annot_rect(square.get()), {200, 250, 300, 300}, 0.01);
    expect_color(color_of(square.get()), RECT_COLOR);
    EXPECT_FLOAT_EQ(stored_border_width(square.get(), 0), float(RECT_WIDTH));
    // IC is the interior colour. Without it the rectangle is an outline and does not hide what it
    // surrounds.
    EXPECT_FALSE(mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, pdf_annot_obj(ctx, square.get()), PDF_NAME(IC)); }));

    const std::vector<Point> stroke{{100, 100}, {150, 120}, {200, 90}};
    auto ink = annot_by_xref(page.get(), add_ink(doc, 0, stroke));
    EXPECT_EQ(ink_points(ink.get()), stroke);
    expect_color(color_of(ink.get()), INK_COLOR);
    EXPECT_FLOAT_EQ(stored_border_width(ink.get(), 0), float(INK_WIDTH));

    // A line needs at least two points, so one point is refused just as none is.
    EXPECT_EQ(failure_of([&] { add_ink(doc, 0, {{100, 100}}); }), "Çizgi çok kısa.");
    EXPECT_EQ(failure_of([&] { add_ink(doc, 0, {}); }), "Çizgi çok kısa.");
}

TEST(MoveAnnot, EachKindMovesItsOwnWay) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    pdf_page* p = page.get();

    // Kept on the page, never resized.
    auto square = annot_by_xref(p, add_rect_annot(doc, 0, {20, 100, 120, 150}));
    // 20 - 50 = -30 would leave the page, so the left edge is held at 0 and the width stays 100.
    // The object number does not change.
    EXPECT_EQ(move_annot(doc, 0, xref_of(square.get()), -50, 0), xref_of(square.get()));
    test::expect_near(annot_rect(square.get()), {0, 100, 100, 150}, 0.01);

    // Ink is rebuilt with every point shifted, past the page's edge too.
    auto ink = annot_by_xref(p, add_ink(doc, 0, {{500, 700}, {580, 760}}));
    const std::vector<float> purple{0.5f, 0.f, 0.5f};
    // The colour is changed after the ink was made, so the rebuilt ink must copy it from the old
    // annotation.
    mu::call([&](fz_context* ctx) noexcept { pdf_set_annot_color(ctx, ink.get(), 3, purple.data()); });
    const int old_ink = xref_of(ink.get());
    // The rebuilt ink is a new object. Callers must go on with the number returned, because the
    // old one no longer finds anything.
    const int new_ink = move_annot(doc, 0, old_ink, 40, 100);
    EXPECT_NE(new_ink, old_ink);
    EXPECT_FALSE(annot_by_xref(p, old_ink));
    auto moved_ink = annot_by_xref(p, new_ink);
    ASSERT_TRUE(moved_ink);
    // The shift is (40, 100): (580, 760) becomes (620, 860), past the page's 595 x 842. Ink is not
    // held back at the edge as the rectangle above is.
    EXPECT_EQ(ink_points(moved_ink.get()), (std::vector<Point>{{540, 800}, {620, 860}}));
    expect_color(color_of(moved_ink.get()), {0.5, 0, 0.5});
    EXPECT_FLOAT_EQ(stored_border_width(moved_ink.get(), 0), float(INK_WIDTH));

    // A stamp keeps its image.
    auto stamp = annot_by_xref(
        p, add_image_stamp(doc, 0, {300, 300, 400, 400}, file_bytes(image_fixture("damga-1000x100.png"))));
    pdf_obj* image_form = test::normal_appearance(stamp.get());
    move_annot(doc, 0, xref_of(stamp.get()), 10, 20);
    // 1000 x 100 fits as 100 x 10, at y 345 to 355, and the move by (10, 20) takes it to 310 to
    // 410 and 365 to 375.
    test::expect_near(annot_rect(stamp.get()), {310, 365, 410, 375}, 0.01);
    // The same form object is still in use, so the move did not replace the image with a drawing
    // of MuPDF's own.
    EXPECT_EQ(test::normal_appearance(stamp.get()), image_form);

    // Markup takes its words' quadrilaterals along.
    auto mark = annot_by_xref(p, mark_words(doc, 0, {80, 136, 120, 144}, "highlight"));
    // Reads the quadrilateral anew at each call, so that it can be compared before and after the
    // move.
    auto first_quad = [&] {
        return mu::call([&](fz_context* ctx) noexcept { return pdf_annot_quad_point(ctx, mark.get(), 0); });
    };
    const fz_quad before = first_quad();
    const Rect bounds = annot_rect(mark.get());
    move_annot(doc, 0, xref_of(mark.get()), 0, 300);
    // The quadrilaterals hold the marked places apart from the rectangle, so both have to move;
    // shifting the rectangle alone would leave the marks over the old words.
    EXPECT_NEAR(first_quad().ul.y, before.ul.y + 300, 0.01);
    EXPECT_NEAR(first_quad().lr.x, before.lr.x, 0.01);
    EXPECT_NEAR(annot_rect(mark.get()).y0, bounds.y0 + 300, 0.01);

    EXPECT_EQ(failure_of([&] { move_annot(doc, 0, 99999, 1, 1); }), "Nesne bulunamadı.");
}

TEST(MoveAnnot, TextBoxesAreRedrawnInTheProgramFontWithTheirStoredColour) {
    mu::Document doc = two_lines();
    {
        auto page = doc.load_page(0);
        auto red = annot_by_xref(page.get(), add_movable_text(doc, 0, {100, 300, 450, 340}, TURKISH, 14, {1, 0, 0}));
        auto other = annot_by_xref(page.get(), add_movable_text(doc, 0, {100, 500, 450, 540}, "Çarşı", 14, {0, 0, 1}));
        // The second box was made in blue, but its subject is now a word that cannot be read as a
        // colour. The move redraws the text from this entry, so black is expected for it below.
        mu::call([&](fz_context* ctx) noexcept {
            pdf_dict_puts_drop(ctx, pdf_annot_obj(ctx, other.get()), "Subj", pdf_new_text_string(ctx, "mavi"));
        });
        move_annot(doc, 0, xref_of(red.get()), 0, 100);
        move_annot(doc, 0, xref_of(other.get()), 0, 100);
        test::expect_near(annot_rect(red.get()), {100, 400, 450, 440}, 0.01);
        EXPECT_EQ(appearance_font(red.get()), "NotoSans-Regular");
    }
    int seen = 0;
    for (const test::ShownLine& line : test::shown_lines(test::reopened(doc), 0)) {
        if (line.text == TURKISH) {
            EXPECT_EQ(line.color, 0xFF0000u);
            EXPECT_TRUE((Rect{100, 400, 450, 440}.contains(line.origin)));
            ++seen;
        }
        if (line.text == "Çarşı") {
            EXPECT_EQ(line.color, 0x000000u);  // its subject holds no colour
            ++seen;
        }
    }
    // Both boxes must be seen, each as one line. A box that was lost or split would otherwise go
    // unnoticed, as the checks inside the loop would not run.
    EXPECT_EQ(seen, 2);
}

TEST(DeleteAnnot, RemovesItOrSaysItIsGone) {
    mu::Document doc = two_lines();
    auto page = doc.load_page(0);
    auto note = annot_by_xref(page.get(), add_note(doc, 0, {100, 100}, "silinecek"));
    auto square = annot_by_xref(page.get(), add_rect_annot(doc, 0, {200, 200, 300, 300}));
    const int xref = xref_of(note.get());
    delete_annot(doc, 0, xref);
    EXPECT_FALSE(annot_by_xref(page.get(), xref));
    // The neighbour keeps its number and stays on the page.
    EXPECT_TRUE(annot_by_xref(page.get(), xref_of(square.get())));
    // The same number a second time is an error, not a silent success.
    EXPECT_EQ(failure_of([&] { delete_annot(doc, 0, xref); }), "Seçili öğe bulunamadı.");
}

TEST(Redaction, RemovesTextAndCoveredDrawingsUnderItsOwnAreaOnly) {
    // Text inside and outside, a small square wholly inside, a long line crossing the area.
    mu::Document doc = test::make_document({{595, 842,
                                             "BT /F1 12 Tf 100 700 Td (Gizli) Tj ET "
                                             "BT /F1 12 Tf 300 700 Td (Bekleyen) Tj ET "
                                             "BT /F1 12 Tf 300 600 Td (Acik) Tj ET "
                                             "0 0 1 rg 110 600 20 20 re f "
                                             "0 G 2 w 50 550 m 500 550 l S",
                                             0}});
    auto page = doc.load_page(0);
    // A redaction mark someone made before and has not applied: it and what it covers stay.
    auto mark = mu::AnnotHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        pdf_annot* a = pdf_create_annot(ctx, page.get(), PDF_ANNOT_REDACT);
        pdf_set_annot_rect(ctx, a, fz_make_rect(290, 130, 340, 150));
        return a;
    }));
    // The square and the line. y counts from the top here: the square at 600 to 620 from the
    // bottom is at 842 - 620 = 222 to 242, and the line is at 292.
    ASSERT_EQ(vector_path_boxes(doc, 0).size(), 2u);

    // "Gizli" starts at (100, 142), inside. "Acik", at (300, 242), is within the height but right
    // of the area. The line runs from x = 50 to 500 and merely crosses it, so it must stay.
    redact_rect(doc, 0, {90, 120, 160, 300});
    const std::string text = test::page_text(doc, 0);
    EXPECT_EQ(text.find("Gizli"), std::string::npos);
    EXPECT_NE(text.find("Bekleyen"), std::string::npos);
    EXPECT_NE(text.find("Acik"), std::string::npos);
    const std::vector<Rect> paths = vector_path_boxes(doc, 0);
    bool square = false, line = false;
    for (const Rect& r : paths) {
        // Looks for the square with one point of slack on each side of 110 to 130 and 222 to 242.
        square = square || (r.x0 >= 109 && r.x1 <= 131 && r.y0 >= 221 && r.y1 <= 243);
        line = line || r.width() > 400;
    }
    EXPECT_FALSE(square);
    EXPECT_TRUE(line);
    // The mark redact_rect used for its own area is gone once applied; the one left is the earlier
    // mark.
    EXPECT_EQ(test::annotation_subtypes(page.get()), std::vector<std::string>{"Redact"});
}

// MuPDF decodes an image whole to change its pixels under the area: one claiming 400 million pixels
// is refused, where it is touched, before anything is decoded; beside it, redaction goes on.
TEST(Redaction, AnImageAboveThePixelLimitIsRefusedWhereTheAreaTouchesIt) {
    const test::HostileFile file = test::huge_image_page();
    mu::Document doc = mu::Document::open_bytes(mu::Bytes(file.bytes.begin(), file.bytes.end()));
    auto page = doc.load_page(0);
    EXPECT_EQ(failure_of([&] {
                  redact_rect(doc, 0, {100, 100, 200, 200});
              }),
              "Resim çok büyük (20000 × 20000 piksel; en çok 100 milyon piksel).");
    EXPECT_TRUE(test::annotation_subtypes(page.get()).empty());  // no mark left behind

    // After the refusal, a document without the huge image is still redacted. Its one word lies
    // under the area, so no text is left.
    mu::Document beside = test::make_document({{595, 842, "BT /F1 12 Tf 100 700 Td (Gizli) Tj ET", 0}});
    redact_rect(beside, 0, {90, 120, 160, 300});
    EXPECT_EQ(test::page_text(beside, 0), "");
}

// Each operation runs as the window runs it, inside the session's mutate, on the damaged files of
// the corpus: it succeeds and the result saves and reopens, or it fails and leaves the document
// exactly as it was.
TEST(AnnotationOperations, DamagedFilesChangeWhollyOrNotAtAll) {
    const mu::Bytes png = file_bytes(image_fixture("serit-1000x10.png"));
    // Some operations cannot succeed even on a sound page, such as an unknown kind of mark, three
    // bytes as an image, a single point of ink or a number that is not there. They test that a
    // failure changes nothing; the others may end either way, depending on the file.
    test::expect_page_ops_wholly_or_not({
        {"highlight",
         [](mu::Document& doc, int page) {
             mark_words(doc, page, {0, 0, 300, 300}, "highlight");
         }},
        {"bad mark",
         [](mu::Document& doc, int page) {
             mark_words(doc, page, {0, 0, 300, 300}, "x");
         }},
        {"note",
         [](mu::Document& doc, int page) {
             add_note(doc, page, {50, 50}, "not");
         }},
        {"text box",
         [](mu::Document& doc, int page) {
             add_movable_text(doc, page, {50, 50, 300, 100}, TURKISH, 14, {0, 0, 0});
         }},
        {"stamp",
         [&](mu::Document& doc, int page) {
             add_image_stamp(doc, page, {50, 50, 150, 150}, png);
         }},
        {"bad stamp",
         [](mu::Document& doc, int page) {
             add_image_stamp(doc, page, {50, 50, 150, 150}, {1, 2, 3});
         }},
        {"rect",
         [](mu::Document& doc, int page) {
             add_rect_annot(doc, page, {50, 50, 100, 100});
         }},
        {"short ink",
         [](mu::Document& doc, int page) {
             add_ink(doc, page, {{1, 1}});
         }},
        {"redact",
         [](mu::Document& doc, int page) {
             redact_rect(doc, page, {0, 0, 200, 200});
         }},
        {"move gone", [](mu::Document& doc, int page) { move_annot(doc, page, 999999, 5, 5); }},
        {"move text box",
         [](mu::Document& doc, int page) {
             // The box is added first, as its number is an argument of the move. If the move
             // fails, the added box must be gone again too.
             move_annot(doc, page, add_movable_text(doc, page, {50, 50, 300, 100}, "kutu", 14, {0, 0, 0}), 30, 30);
         }},
        {"delete gone", [](mu::Document& doc, int page) { delete_annot(doc, page, 999999); }},
    });
}

}  // namespace
}  // namespace velumo::engine
