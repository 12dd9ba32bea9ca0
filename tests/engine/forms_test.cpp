/*
 * Tests adding, filling, moving and deleting form fields, mostly on documents built in memory. A
 * field is added by page and position, found again by the number the add call returns, changed,
 * and then checked in the live document and often again after writing and reading it back. The
 * helpers read the PDF objects directly, because a stored value can be right while the appearance,
 * the on-state or the form's field list is not. The last test runs the same operations over
 * damaged files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_common.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_writer.h"
#include "engine/forms/forms.h"
#include "engine/forms/forms_appearance.h"
#include "engine/rewrite/text_rewrite.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/crafted_pdfs.h"
#include "support/damaged_files.h"
#include "support/failure_of.h"
#include "support/pdf_objects.h"

namespace velumo::engine {
namespace {

using test::failure_of;

// The letters ğ, ı and Ş are missing from the standard Latin encodings of PDF, so showing this
// text takes an embedded font.
const std::string CITY = "Iğdır Şehir Merkezi";

// pdf_field_value follows Parent links, so a kid widget reports the value of its field. Text
// fields store a string and check boxes a name; both come back as text, and a missing value as the
// empty string.
std::string value_of(pdf_annot* widget) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_field_value(ctx, pdf_annot_obj(ctx, widget)); });
}

// Looks at the widget's own dictionary only, without inheritance. A missing entry, or one that is
// no name, gives the empty string.
std::string name_entry(pdf_annot* widget, const char* key) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_to_name(ctx, pdf_dict_gets(ctx, pdf_annot_obj(ctx, widget), key));
    });
}

// The object numbers the form lists, its fields and their kids.
std::vector<int> form_tree(const mu::Document& doc) {
    std::vector<int> numbers;
    pdf_document* d = doc.pdf();
    // A std::function, because the lambda calls itself and an auto variable cannot be used in its
    // own initializer.
    std::function<void(pdf_obj*)> walk = [&](pdf_obj* list) {
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, list); });
        for (int i = 0; i < n; ++i) {
            pdf_obj* item = mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, list, i); });
            numbers.push_back(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, item); }));
            // Goes down right after noting the item, so a parent comes before its kids. An item
            // without Kids passes null, which has length 0 and ends the recursion.
            walk(mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, item, PDF_NAME(Kids)); }));
        }
    };
    walk(mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields"); }));
    return numbers;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(UniqueFieldName, CountsUpPastTheNamesOfEveryPage) {
    mu::Document doc = test::blank_document(3);
    EXPECT_EQ(unique_field_name(doc, "alan"), "alan1");
    EXPECT_EQ(unique_field_name(doc, "onay"), "onay1");
    // Placed on the last page, so a search that stopped at the first page would offer alan1 again.
    add_text_field(doc, 2, {100, 100, 240, 122}, "alan1");
    EXPECT_EQ(unique_field_name(doc, "alan"), "alan2");
    add_text_field(doc, 0, {100, 200, 240, 222}, "alan3");
    add_text_field(doc, 0, {100, 300, 240, 322}, "Alan2");  // case counts
    add_checkbox(doc, 0, {300, 300}, "onay1");
    // The names taken are alan1, alan3 and Alan2. Counting up finds alan1 in use and alan2 free,
    // so the gap is filled and the count does not go on from the highest number.
    EXPECT_EQ(unique_field_name(doc, "alan"), "alan2");
    EXPECT_EQ(unique_field_name(doc, "onay"), "onay2");
}

TEST(TextField, ShowsItsValueInTheProgramFontEvenAfterFontSubsetting) {
    mu::Document doc = test::make_document({{595, 842, "BT /F1 12 Tf 72 700 Td (Sayfa metni) Tj ET", 0}});
    {
        auto page = doc.load_page(0);
        auto field = widget_by_xref(page.get(), add_text_field(doc, 0, {100, 300, 300, 322}, "alan1"));
        EXPECT_EQ(mu::call([&](fz_context* ctx) noexcept { return pdf_widget_type(ctx, field.get()); }),
                  PDF_WIDGET_TYPE_TEXT);
        EXPECT_EQ(value_of(field.get()), "");
        EXPECT_EQ(
            mu::call([&](fz_context* ctx) noexcept {
                // Returned as a view so that EXPECT_EQ compares the characters; two plain pointers
                // would be compared by address.
                return std::string_view(pdf_dict_get_text_string(ctx, pdf_annot_obj(ctx, field.get()), PDF_NAME(DA)));
            }),
            "/notosans 11 Tf 0 g");
        set_widget_value(field.get(), CITY);
        EXPECT_EQ(value_of(field.get()), CITY);
        // Page text and a text box use the page's copy of the program font.
        write_text(doc, 0, {100, 500, 400, 540}, "Sayfa: ğ", 14, {0, 0, 0});
        add_movable_text(doc, 0, {100, 400, 400, 440}, "Kutu: ğüşıöç", 14, {0, 0, 0});
    }

    // Saved as the editor saves (merging equal objects), then cut down the way compression does.
    Session session;
    session.adopt(test::reopened(doc), std::nullopt, "");
    mu::Document saved = mu::Document::open_bytes(saved_bytes(session));
    pdf_document* d = saved.pdf();
    // A count of 0 with no list means all pages. This subsetter goes by page content, so the field
    // keeps its letters only if the form has a font object of its own. Had saving merged that copy
    // with the page's, the ink check on the field below would fail.
    mu::call([&](fz_context* ctx) noexcept { pdf_subset_fonts(ctx, d, 0, nullptr); });
    mu::Document subset = test::reopened(saved);
    const std::string text = test::shown_text(subset, 0);
    EXPECT_TRUE(contains(text, CITY)) << text;
    EXPECT_TRUE(contains(text, "Kutu: ğüşıöç")) << text;
    // Extraction reads the text's Unicode map; only drawing shows that the glyphs are still there.
    EXPECT_GT(test::inked_pixels(subset, 0, {103, 303, 297, 319}), 100);
    EXPECT_GT(test::inked_pixels(subset, 0, {100, 400, 400, 440}), 100);

    // The field's font is the form's own copy, listed in /DR; saving cut it to the glyphs in use.
    auto page = subset.load_page(0);
    // Found by position, since object numbers from the first document need not hold after saving.
    auto field = widget_at(page.get(), {150, 310});
    ASSERT_TRUE(field);
    pdf_obj* dr_font = mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_getp(ctx, pdf_trailer(ctx, subset.pdf()), "Root/AcroForm/DR/Font/notosans");
    });
    pdf_obj* ap_font = mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_getp(ctx, pdf_dict_getp(ctx, pdf_annot_obj(ctx, field.get()), "AP/N"),
                             "Resources/Font/notosans");
    });
    // Equal object numbers show that the form's resources and the appearance refer to one font
    // object and not to two equal copies.
    EXPECT_EQ(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, dr_font); }),
              mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, ap_font); }));
    const std::string name =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, dr_font, PDF_NAME(BaseFont)); });
    // The first six characters are the subset tag, which may be anything; the plus sign and the
    // name after it are fixed.
    EXPECT_EQ(name.substr(6), "+NotoSans-Regular");
}

TEST(TextField, TheEmptyTextClearsIt) {
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);
    auto field = widget_by_xref(page.get(), add_text_field(doc, 0, {100, 300, 300, 322}, "alan1"));
    set_widget_value(field.get(), std::string("Şırnak"));
    // The field is filled first so that there is an appearance to replace. An empty value alone
    // would not show that the old text has also gone from the drawing.
    set_widget_value(field.get(), std::string());
    EXPECT_EQ(value_of(field.get()), "");
    EXPECT_FALSE(contains(test::shown_text(test::reopened(doc), 0), "Şırnak"));
}

TEST(TextField, EveryWidgetOfTheFieldShowsTheNewValue) {
    mu::Document doc = test::blank_document(2);
    pdf_document* d = doc.pdf();
    // One field, "ortak", shown on both pages: a parent with two kid widgets.
    auto first = doc.load_page(0);
    auto kid = widget_by_xref(first.get(), add_text_field(doc, 0, {100, 100, 300, 122}, "ortak"));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* widget = pdf_annot_obj(ctx, kid.get());
        // The parent takes over the field's type, name and default appearance, and the two widgets
        // become its kids.
        pdf_obj* parent = pdf_add_new_dict(ctx, d, 4);
        pdf_dict_put(ctx, parent, PDF_NAME(FT), PDF_NAME(Tx));
        pdf_dict_put_text_string(ctx, parent, PDF_NAME(T), "ortak");
        pdf_dict_put(ctx, parent, PDF_NAME(DA), pdf_dict_get(ctx, widget, PDF_NAME(DA)));
        pdf_obj* kids = pdf_dict_put_array(ctx, parent, PDF_NAME(Kids), 2);
        pdf_obj* second_page = pdf_lookup_page_obj(ctx, d, 1);
        // A shallow copy, stored as an object of its own. The reference returned here is owned by
        // this code and dropped at the end of the block.
        pdf_obj* twin = pdf_add_object_drop(ctx, d, pdf_copy_dict(ctx, widget));
        pdf_dict_put(ctx, twin, PDF_NAME(P), second_page);
        // The copy shares the first widget's appearance. With AP removed, the second page shows
        // the value only if the update draws this widget too.
        pdf_dict_del(ctx, twin, PDF_NAME(AP));
        pdf_dict_put_array(ctx, second_page, PDF_NAME(Annots), 1);
        pdf_array_push(ctx, pdf_dict_get(ctx, second_page, PDF_NAME(Annots)), twin);
        for (pdf_obj* w : {widget, twin}) {
            // A kid with its own T would count as a separate field, with the full name
            // ortak.ortak. Without T and FT both widgets are plain views of the parent and inherit
            // its type.
            pdf_dict_del(ctx, w, PDF_NAME(T));
            pdf_dict_del(ctx, w, PDF_NAME(FT));
            pdf_dict_put(ctx, w, PDF_NAME(Parent), parent);
            pdf_array_push(ctx, kids, w);
        }
        pdf_obj* fields = pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields");
        // The form's only entry is the first widget, at index 0. The parent takes its place, so
        // the widgets are reached through Kids and not listed twice.
        pdf_array_delete(ctx, fields, 0);
        pdf_array_push(ctx, fields, parent);
        pdf_drop_obj(ctx, twin);
        pdf_drop_obj(ctx, parent);
    });
    // The first page was loaded before its widget got a parent, so the page is loaded again to
    // work on the new structure.
    auto reloaded = doc.load_page(0);
    auto widget = widget_at(reloaded.get(), {150, 110});
    ASSERT_TRUE(widget);
    // Set through the kid on page 0 alone; the kid on page 1 has to follow.
    set_widget_value(widget.get(), CITY);
    mu::Document saved = test::reopened(doc);
    EXPECT_EQ(test::shown_text(saved, 0), CITY + "\n");
    EXPECT_EQ(test::shown_text(saved, 1), CITY + "\n");
}

TEST(Checkbox, IsPlacedOnThePageAndChecksWithItsOwnOnState) {
    // The page of 3 by 3 is for the last check, where a box of 14 by 14 cannot fit.
    mu::Document doc = test::make_document({{595, 842, "", 0}, {3, 3, "", 0}});
    auto page = doc.load_page(0);
    auto box = widget_by_xref(page.get(), add_checkbox(doc, 0, {590, 100}, "onay1"));
    // The given point is the top left corner of a box of 14 by 14. From 590 it would reach 604,
    // past the page's edge at 595, so it moves left to 581 and keeps its size.
    test::expect_near(annot_rect(box.get()), {581, 100, 595, 114}, 0.01);
    EXPECT_EQ(mu::call([&](fz_context* ctx) noexcept { return pdf_widget_type(ctx, box.get()); }),
              PDF_WIDGET_TYPE_CHECKBOX);
    EXPECT_EQ(value_of(box.get()), "Off");

    // True stands for the on-state that the appearance names, here Yes. The field's value and the
    // widget's AS have to change together, because viewers draw the state that AS names.
    set_widget_value(box.get(), true);
    EXPECT_EQ(value_of(box.get()), "Yes");
    EXPECT_EQ(name_entry(box.get(), "AS"), "Yes");
    set_widget_value(box.get(), false);
    EXPECT_EQ(value_of(box.get()), "Off");
    EXPECT_EQ(name_entry(box.get(), "AS"), "Off");

    // A box whose appearance names its on-state On stores On.
    auto other = widget_by_xref(page.get(), add_checkbox(doc, 0, {100, 100}, "onay2"));
    mu::call([&](fz_context* ctx) noexcept {
        for (const char* key : {"AP/N", "AP/D"}) {
            pdf_obj* states = pdf_dict_getp(ctx, pdf_annot_obj(ctx, other.get()), key);
            if (pdf_obj* yes = pdf_dict_get(ctx, states, PDF_NAME(Yes))) {
                // Stored under the new key before the old one is deleted: the dictionary then
                // holds its own reference, so the appearance outlives the removal of Yes.
                pdf_dict_puts(ctx, states, "On", yes);
                pdf_dict_del(ctx, states, PDF_NAME(Yes));
            }
        }
    });
    set_widget_value(other.get(), std::string("On"));
    EXPECT_EQ(value_of(other.get()), "On");
    EXPECT_EQ(name_entry(other.get(), "AS"), "On");

    // Poppler shows the check mark only when its font has no /Encoding.
    const int fonts_with_encoding = mu::call([&](fz_context* ctx) noexcept {
        int found = 0;
        pdf_obj* states = pdf_dict_getp(ctx, pdf_annot_obj(ctx, box.get()), "AP/N");
        // Goes through each state of the box, as every one is an appearance with its own
        // resources. A state without fonts gives null, which has length 0.
        for (int i = 0; i < pdf_dict_len(ctx, states); ++i) {
            pdf_obj* fonts = pdf_dict_getp(ctx, pdf_dict_get_val(ctx, states, i), "Resources/Font");
            for (int f = 0; f < pdf_dict_len(ctx, fonts); ++f)
                found += pdf_dict_get(ctx, pdf_dict_get_val(ctx, fonts, f), PDF_NAME(Encoding)) ? 1 : 0;
        }
        return found;
    });
    EXPECT_EQ(fonts_with_encoding, 0);

    EXPECT_EQ(failure_of([&] { add_checkbox(doc, 1, {1, 1}, "onay3"); }), "İşaretlenen alan sayfaya sığmıyor.");
}

// A damaged form whose resources hold no font dictionary gets its check box all the same.
TEST(Checkbox, AFormWhoseFontsAreNoDictionaryTakesOne) {
    // The strings become objects 1, 2 and 3 in their order, which is what the references 2 0 R and
    // 3 0 R rely on.
    mu::Document doc = mu::Document::open_bytes(test::raw_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font 7 >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"}));
    auto page = doc.load_page(0);
    auto box = widget_by_xref(page.get(), add_checkbox(doc, 0, {100, 100}, "onay1"));
    EXPECT_TRUE(widget_by_xref(page.get(), xref_of(box.get())));
}

TEST(MoveWidget, KeepsTheFieldOnThePageAndItsSize) {
    mu::Document doc = test::blank_document(1);
    auto page = doc.load_page(0);
    auto field = widget_by_xref(page.get(), add_text_field(doc, 0, {100, 30, 240, 52}, "alan1"));
    set_widget_value(field.get(), CITY);
    // The top would go to 30 - 100 = -70. It stops at 0, and the bottom follows at 22, so the
    // height of 22 is kept.
    move_widget(doc, 0, xref_of(field.get()), 0, -100);
    test::expect_near(annot_rect(field.get()), {100, 0, 240, 22}, 0.01);
    auto box = widget_by_xref(page.get(), add_checkbox(doc, 0, {300, 300}, "onay1"));
    // The left edge would go to 300 + 400 = 700. The box stops where its right edge meets the
    // page's at 595, so it starts at 595 - 14 = 581.
    move_widget(doc, 0, xref_of(box.get()), 400, 0);
    test::expect_near(annot_rect(box.get()), {581, 300, 595, 314}, 0.01);

    mu::Document saved = test::reopened(doc);
    EXPECT_EQ(test::shown_text(saved, 0), CITY + "\n");
    auto reloaded = saved.load_page(0);
    // The point lies in the moved rectangle and above the old one, which began at 30.
    EXPECT_TRUE(widget_at(reloaded.get(), {150, 10}));
    EXPECT_EQ(failure_of([&] { move_widget(doc, 0, 99999, 1, 1); }), "Form alanı bulunamadı.");
}

TEST(DeleteWidget, LeavesNeitherPageNorFormListingIt) {
    mu::Document made = test::blank_document(1);
    add_text_field(made, 0, {100, 100, 240, 122}, "alan1");
    add_checkbox(made, 0, {300, 100}, "onay1");
    // Read back from a file, as the editor has it after opening.
    mu::Document doc = test::reopened(made);
    auto page = doc.load_page(0);
    auto field = widget_at(page.get(), {150, 110});
    auto box = widget_at(page.get(), {305, 105});
    ASSERT_TRUE(field && box);
    // Kept as a number, because the later checks need it once the widget is gone.
    const int xref = xref_of(field.get());
    delete_widget(doc, 0, xref);
    EXPECT_FALSE(widget_by_xref(page.get(), xref));
    // Only the check box may be left. A deletion that cleaned the page's annotations alone would
    // still show the field's number here.
    EXPECT_EQ(form_tree(doc), (std::vector<int>{xref_of(box.get())}));
    // With the field gone from the form its name is free again.
    EXPECT_EQ(unique_field_name(doc, "alan"), "alan1");
    EXPECT_EQ(failure_of([&] { delete_widget(doc, 0, xref); }), "Form alanı bulunamadı.");
}

TEST(FormOperations, DamagedFilesChangeWhollyOrNotAtAll) {
    // An entry counts as one operation even where it makes two calls, such as adding a field and
    // then filling it. The two "gone" entries name an object number that is not there, so they
    // take the failing path.
    test::expect_page_ops_wholly_or_not({
        {"text field",
         [](mu::Document& doc, int page) {
             set_widget_value(doc, page, add_text_field(doc, page, {50, 50, 190, 72}, "alan1"), CITY);
         }},
        {"checkbox",
         [](mu::Document& doc, int page) {
             set_widget_value(doc, page, add_checkbox(doc, page, {300, 50}, "onay1"), true);
         }},
        {"move",
         [](mu::Document& doc, int page) {
             move_widget(doc, page, add_checkbox(doc, page, {300, 50}, "onay1"), 20, 20);
         }},
        {"move gone", [](mu::Document& doc, int page) { move_widget(doc, page, 999999, 5, 5); }},
        {"delete gone", [](mu::Document& doc, int page) { delete_widget(doc, page, 999999); }},
    });
}

}  // namespace
}  // namespace velumo::engine
