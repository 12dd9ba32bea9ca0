/*
 * Checks the page operations (rotate, delete, insert, duplicate, reorder, crop, extract) by
 * building a small document in memory, running an operation on it and reading the result back as
 * page texts, shown geometry or raw PDF objects. Generated pages carry their own name as text, so
 * a list such as S1, S3 tells which page went where. The helpers reach the objects through
 * mu::call, which hands MuPDF's context to a lambda; the pdf_obj pointers they return are borrowed
 * from the document, which has to outlive them. Where the written file matters, a test saves and
 * reopens first. Refusals are compared by their exact message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <string>

#include "engine/document/document_info.h"
#include "engine/document/outline.h"
#include "engine/pages/insert_pages.h"
#include "engine/pages/new_documents.h"
#include "engine/pages/pages.h"
#include "mupdf/error.h"
#include "mupdf/guard.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/crafted_pdfs.h"
#include "support/damaged_files.h"
#include "support/failure_of.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// The text goes into a PDF string literal as it is, so it must not hold a backslash or an unpaired
// parenthesis. The baseline at 300 lies inside the 500 point high pages of nested_tree as well as
// the 842 point ones, and the page's resources must define /F1.
std::string marker(const std::string& text) { return "BT /F1 24 Tf 72 300 Td (" + text + ") Tj ET"; }

// Pages whose text is their name: S1, S2, ...
mu::Document named_pages(int count, double width = 595, double height = 842, int rotate = 0) {
    std::vector<test::PageSpec> pages;
    for (int i = 1; i <= count; ++i)
        pages.push_back({width, height, marker(std::string(1, 'S').append(std::to_string(i))), rotate});
    return test::make_document(pages);
}

// The index counts from 0. The reference is borrowed, so callers do not drop it, and they look the
// page up again after an operation that moves pages.
pdf_obj* page_object(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, d, index); });
}

// Reads the page's own /CropBox, not an inherited one, in PDF space, where y grows upwards.
fz_rect crop_box(const mu::Document& doc, int index) {
    pdf_obj* page = page_object(doc, index);
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_rect(ctx, page, PDF_NAME(CropBox)); });
}

// Three pages N1, N2, N3; N1 and N2 hang under an inner node of the page tree and inherit from it
// a 300 × 500 media box, /Rotate 90 and their font resources.
mu::Document nested_tree() {
    // Starts from a flat tree of three pages and rewires it by hand, because an inner node is what
    // the tests of inheritance need.
    mu::Document doc =
        test::make_document({{595, 842, marker("N1")}, {595, 842, marker("N2")}, {595, 842, marker("N3")}});
    pdf_document* d = doc.pdf();
    // The holder owns the reference that pdf_add_new_dict returns and gives it up at the end of
    // the function, when the root's kids hold one of their own.
    auto node = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_new_dict(ctx, d, 8); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Pages");
        // The three pages are looked up and kept before the tree changes: their indexes are found
        // through the old kids, and replacing that array further down drops the references it
        // held.
        pdf_obj* n1 = pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, d, 0));
        pdf_obj* n2 = pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, d, 1));
        pdf_obj* n3 = pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, d, 2));
        pdf_obj* inner = node.get();
        pdf_dict_put(ctx, inner, PDF_NAME(Type), PDF_NAME(Pages));
        pdf_dict_put(ctx, inner, PDF_NAME(Parent), root);
        pdf_dict_put_int(ctx, inner, PDF_NAME(Rotate), 90);
        pdf_dict_put_rect(ctx, inner, PDF_NAME(MediaBox), fz_make_rect(0, 0, 300, 500));
        // The inner node takes its own reference to the resources here, before the loop removes
        // the entry from N1.
        pdf_dict_put(ctx, inner, PDF_NAME(Resources), pdf_dict_get(ctx, n1, PDF_NAME(Resources)));
        pdf_dict_put_int(ctx, inner, PDF_NAME(Count), 2);
        pdf_obj* inner_kids = pdf_dict_put_array(ctx, inner, PDF_NAME(Kids), 2);
        // With their own entries gone, N1 and N2 show what the inner node says: 300 × 500 turned
        // by 90, so 500 wide and 300 high. N2's resources are dropped for those of N1, which
        // define the same font name.
        for (pdf_obj* page : {n1, n2}) {
            pdf_dict_del(ctx, page, PDF_NAME(MediaBox));
            pdf_dict_del(ctx, page, PDF_NAME(Rotate));
            pdf_dict_del(ctx, page, PDF_NAME(Resources));
            pdf_dict_put(ctx, page, PDF_NAME(Parent), inner);
            pdf_array_push(ctx, inner_kids, page);
        }
        // Replaces the root's old kids. Its /Count can stay at 3, since the inner node stands for
        // two pages and N3 for one, and N3 still has the root as its parent.
        pdf_obj* kids = pdf_dict_put_array(ctx, root, PDF_NAME(Kids), 2);
        pdf_array_push(ctx, kids, inner);
        pdf_array_push(ctx, kids, n3);
        pdf_drop_obj(ctx, n1);
        pdf_drop_obj(ctx, n2);
        pdf_drop_obj(ctx, n3);
    });
    return doc;
}

// Width and height are those of the page as shown, after rotation: a 300 × 500 box with /Rotate 90
// is expected as 500 × 300. The ASSERT guards the indexing below and leaves just this helper, so
// the calling test goes on after a page is missing.
void expect_geometry(const mu::Document& doc, int index, double width, double height, int rotation) {
    auto pages = page_geometry(doc);
    ASSERT_LT(index, static_cast<int>(pages.size()));
    EXPECT_NEAR(pages[static_cast<std::size_t>(index)].width, width, 0.01) << "page " << index;
    EXPECT_NEAR(pages[static_cast<std::size_t>(index)].height, height, 0.01) << "page " << index;
    EXPECT_EQ(pages[static_cast<std::size_t>(index)].rotation, rotation) << "page " << index;
}

TEST(RotatePages, AddsTheDeltaToTheShownRotation) {
    mu::Document doc =
        test::make_document({{595, 842, "", 0}, {595, 842, "", 90}, {595, 842, "", 270}, {595, 842, "", 45}});
    // The sum wraps at 360: 270 + 90 shows as 0, and in the second call 0 - 90 shows as 270.
    rotate_pages(doc, {0, 1, 2, 3}, 90);
    auto pages = page_geometry(doc);
    EXPECT_EQ(pages[0].rotation, 90);
    EXPECT_EQ(pages[1].rotation, 180);
    EXPECT_EQ(pages[2].rotation, 0);
    EXPECT_EQ(pages[3].rotation, 180);  // /Rotate 45 shows as 90

    rotate_pages(doc, {0, 2}, -90);
    pages = page_geometry(doc);
    EXPECT_EQ(pages[0].rotation, 0);
    EXPECT_EQ(pages[2].rotation, 270);
    EXPECT_EQ(pages[1].rotation, 180);  // not listed, not turned

    EXPECT_EQ(test::failure_of([&] { rotate_pages(doc, {0}, 45); }), "Döndürme açısı 90 derecenin katı olmalı.");
    // Messages count pages from 1 and the functions from 0, so index 4 is reported as page 5. One
    // index outside the document refuses the call, although page 0 exists.
    EXPECT_EQ(test::failure_of([&] { rotate_pages(doc, {0, 4}, 90); }), "Sayfa 5 bu belgede yok.");
}

TEST(RotatePages, AnInheritedRotationCounts) {
    mu::Document doc = nested_tree();
    // N1 inherits 90 and is turned to 180, while N2, under the same inner node, must stay at 90.
    // The new value therefore has to land on the page itself and not on the node the two share.
    rotate_pages(doc, {0, 2}, 90);
    expect_geometry(doc, 0, 300, 500, 180);
    expect_geometry(doc, 1, 500, 300, 90);
    expect_geometry(doc, 2, 842, 595, 90);
}

TEST(DeletePages, RemovesEachListedPageOnce) {
    mu::Document doc = named_pages(4);
    // The indexes are unsorted, one is repeated, and they mean positions before the call: S3 and
    // S1 go. Taking them one by one as the document shrinks would hit other pages.
    delete_pages(doc, {2, 0, 2});
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"S2", "S4"}));

    mu::Document nested = nested_tree();
    delete_pages(nested, {0});
    EXPECT_EQ(test::page_texts(nested), (std::vector<std::string>{"N2", "N3"}));
    expect_geometry(nested, 0, 500, 300, 90);  // what it inherited stays
}

// A value of the document's catalog, found by a path such as "Root/Lang".
pdf_obj* catalog_value(const mu::Document& doc, const char* path) {
    // The path starts at the trailer, hence the leading "Root". A missing entry gives null, which
    // the tests use to check that something is gone.
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), path); });
}

// A null or a value that is no array has length 0, so a missing list counts as an empty one.
int length_of(pdf_obj* array) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
}

// The page objects a saved file holds, in its page tree or not.
int page_objects_in(const mu::Document& doc) {
    // Writing with garbage 4 discards objects that nothing refers to. A page object that is still
    // counted afterwards is thus reachable from somewhere, and a result above the page count
    // reveals a page kept alive by a link, a field or a bookmark.
    mu::WriteOptions collected;
    collected.garbage = 4;
    mu::Document saved = mu::Document::open_bytes(doc.write(collected));
    pdf_document* d = saved.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        int pages = 0;
        // Object 0 heads the list of free entries and is never a page. pdf_load_object returns a
        // reference of its own, which is dropped on each turn.
        for (int num = 1; num < pdf_xref_len(ctx, d); ++num) {
            pdf_obj* obj = pdf_load_object(ctx, d, num);
            pages += pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Page));
            pdf_drop_obj(ctx, obj);
        }
        return pages;
    });
}

TEST(DeletePages, NothingOfADeletedPageSurvivesASave) {
    mu::Document doc = mu::Document::open_bytes(test::document_with_a_secret_page());
    delete_pages(doc, {1});
    mu::WriteOptions plain;
    plain.garbage = 4;
    const mu::Bytes bytes = doc.write(plain);
    const std::string saved(bytes.begin(), bytes.end());
    // The search runs over the raw bytes of the file, so it sees strings stored as they are and
    // not those inside a compressed stream.
    for (const char* secret : {"GIZLIKELIME", "GIZLIDEGER", "GIZLIYERIMI", "GIZLIALT"})
        EXPECT_EQ(saved.find(secret), std::string::npos) << secret;

    // The rest stays: the other pages, their field and bookmarks, the tagging of what is left,
    // the language and the viewer preferences; the link and the opening view led to the page.
    mu::Document reopened = mu::Document::open_bytes(bytes);
    EXPECT_EQ(test::page_texts(reopened), (std::vector<std::string>{"Birinci sayfa", "Ucuncu sayfa"}));
    // An entry holds level, title and page, the page counted from 1: the bookmark of the former
    // third page now leads to page 2.
    EXPECT_EQ(read_outline(reopened), (std::vector<OutlineEntry>{{1, "Bir", 1}, {1, "Uc", 2}}));
    // A string that has to stay. Finding it also shows that the searches above could have found a
    // value of this kind.
    EXPECT_NE(saved.find("ACIKDEGER"), std::string::npos);
    EXPECT_EQ(length_of(catalog_value(reopened, "Root/AcroForm/Fields")), 1);
    EXPECT_TRUE(mu::call([&](fz_context* ctx) noexcept {
        return pdf_to_bool(ctx, catalog_value(reopened, "Root/AcroForm/NeedAppearances"));
    }));
    EXPECT_EQ(length_of(catalog_value(reopened, "Root/StructTreeRoot/K")), 2);
    EXPECT_TRUE(catalog_value(reopened, "Root/MarkInfo/Marked"));
    EXPECT_STREQ(mu::call([&](fz_context* ctx) noexcept {
                     return pdf_to_text_string(ctx, catalog_value(reopened, "Root/Lang"));
                 }),
                 "tr-TR");
    EXPECT_TRUE(catalog_value(reopened, "Root/ViewerPreferences/DisplayDocTitle"));
    EXPECT_FALSE(catalog_value(reopened, "Root/OpenAction"));
    pdf_obj* first_page = page_object(reopened, 0);
    EXPECT_EQ(
        length_of(mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, first_page, PDF_NAME(Annots)); })),
        1);
    // Two pages are in the tree, so a third page object would mean that something in the file
    // still leads to the deleted one.
    EXPECT_EQ(page_objects_in(reopened), 2);
}

// A bookmark that is its own child and successor, and a field that is its own parent, once made
// MuPDF's rearranging recurse without end or spin; the walk is cut where it comes back.
TEST(DeletePages, LoopsInTheOutlineAndTheFieldTreeEndTheWalk) {
    auto page = [](const std::string& extra) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300]" + extra + " >>";
    };
    // Objects are numbered from 1 in the order of this list: 3 to 5 are the pages, 7 is the
    // bookmark that names itself as /First and /Next, and 8 is the field that is its own parent
    // and kid, with its widget on the middle page.
    const mu::Bytes bytes = test::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /AcroForm << /Fields [8 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        page(""),
        page(" /Annots [8 0 R]"),
        page(""),
        "<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
        "<< /Title (Dongu) /Parent 6 0 R /First 7 0 R /Next 7 0 R /Dest [3 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (alan) /Rect [10 10 90 30] /P 4 0 R /Parent 8 0 R /Kids [8 0 R] "
        ">>",
    });
    // Extracting pages 0 and 2 and deleting page 1 leave the same pages, so both ways share one
    // set of expectations.
    for (const bool extract : {false, true}) {
        mu::Document doc = mu::Document::open_bytes(bytes);
        mu::Document result = extract ? extract_pages(doc, {0, 2}) : std::move(doc);
        if (!extract)
            delete_pages(result, {1});
        EXPECT_EQ(result.page_count(), 2) << extract;
        // The bookmark is reached again as its own child and as its own successor, yet it must be
        // listed once.
        EXPECT_EQ(read_outline(result), (std::vector<OutlineEntry>{{1, "Dongu", 1}})) << extract;
        // The field's one widget sat on the page that went, so nothing of the field may remain in
        // the form.
        EXPECT_EQ(length_of(catalog_value(result, "Root/AcroForm/Fields")), 0) << extract;
    }
}

// The full names of the form's top-level fields.
std::vector<std::string> field_names(const mu::Document& doc) {
    // Reads the list in the catalog. The overload further down takes a page index and walks that
    // page's widgets instead.
    pdf_obj* fields = catalog_value(doc, "Root/AcroForm/Fields");
    std::vector<std::string> names;
    // The text belongs to the field's object, so it is copied into the vector at once.
    for (int i = 0; i < length_of(fields); ++i)
        names.emplace_back(mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_get_text_string(ctx, pdf_array_get(ctx, fields, i), PDF_NAME(T));
        }));
    return names;
}

TEST(InsertDocumentPages, TheFieldsOfTheInsertedPagesJoinTheForm) {
    struct Case {
        mu::Document target;
        std::vector<std::string> fields;
    };
    Case cases[] = {
        {named_pages(1), {"acik", "gizli"}},
        // A name the document has already would share its value: the newcomer is renamed.
        {mu::Document::open_bytes(test::document_with_a_secret_page()), {"acik", "gizli", "acik-2", "gizli-2"}},
    };
    for (Case& c : cases) {
        // Serves both as the place of insertion, behind the last page, and as the index of the
        // first inserted page in the checks below.
        const int before = c.target.page_count();
        insert_document_pages(c.target, mu::Document::open_bytes(test::document_with_a_secret_page()), before, "ek");
        mu::Document saved = test::reopened(c.target);
        EXPECT_EQ(field_names(saved), c.fields);
        // The form was filled elsewhere and asks readers to draw its fields; so does the result.
        EXPECT_TRUE(mu::call([&](fz_context* ctx) noexcept {
            return pdf_to_bool(ctx, catalog_value(saved, "Root/AcroForm/NeedAppearances"));
        }));
        EXPECT_TRUE(catalog_value(saved, "Root/AcroForm/DR/Font/Helv"));
        // The merged field's widget is on the inserted page, and the link on the first inserted
        // page leads to the second; no page of the source came along outside the page tree.
        auto number_of = [](pdf_obj* obj) {
            // Two references to the same object can be different pointers, so identity is compared
            // by object number.
            return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, obj); });
        };
        pdf_obj* fields = catalog_value(saved, "Root/AcroForm/Fields");
        // Fields of the inserted pages are appended, so the last one in the list came from the
        // source. Its /P must name the second inserted page in the target, not a stray copy of the
        // source's page.
        pdf_obj* widget_page = mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_get(ctx, pdf_array_get(ctx, fields, pdf_array_len(ctx, fields) - 1), PDF_NAME(P));
        });
        EXPECT_EQ(number_of(widget_page), number_of(page_object(saved, before + 1)));
        pdf_obj* first_inserted = page_object(saved, before);
        pdf_obj* link_page = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* annots = pdf_dict_get(ctx, first_inserted, PDF_NAME(Annots));
            // The link is the second annotation of its page, and the first element of a /Dest
            // array is the page it leads to.
            return pdf_array_get(ctx, pdf_dict_get(ctx, pdf_array_get(ctx, annots, 1), PDF_NAME(Dest)), 0);
        });
        EXPECT_EQ(number_of(link_page), number_of(page_object(saved, before + 1)));
        // The source has three pages, so the targets of one and three pages must end with exactly
        // 4 and 6 page objects.
        EXPECT_EQ(page_objects_in(saved), before + 3);
    }
}

TEST(DeletePages, AtLeastOnePageStays) {
    Session session;
    session.adopt(named_pages(1), std::nullopt, "");
    EXPECT_EQ(test::failure_of([&] { session.mutate([](mu::Document& doc) { delete_pages(doc, {0}); }); }),
              "Belgede en az bir sayfa kalmalı.");
    // A refused change inside mutate must leave the session as it was, including its mark for
    // unsaved changes.
    EXPECT_EQ(session.doc().page_count(), 1);
    EXPECT_FALSE(session.dirty());

    mu::Document three = named_pages(3);
    // Four indexes name three different pages. The rule has to count distinct pages, as a bare
    // comparison of lengths would not notice that exactly the whole document is listed.
    EXPECT_EQ(test::failure_of([&] { delete_pages(three, {0, 1, 2, 1}); }), "Belgede en az bir sayfa kalmalı.");
    EXPECT_EQ(test::failure_of([&] { delete_pages(three, {3}); }), "Sayfa 4 bu belgede yok.");
    EXPECT_EQ(three.page_count(), 3);
}

TEST(InsertBlankAfter, TakesTheMediaBoxSizeButNotRotationOrCrop) {
    mu::Document doc = test::make_document({{842, 595, marker("L")}, {595, 842, marker("R"), 90}});
    pdf_obj* rotated = page_object(doc, 1);
    mu::call([&](fz_context* ctx) noexcept {
        // The crop is 250 × 150 and the page is shown turned, so an upright 595 × 842 blank can
        // have taken its size from the media box alone.
        pdf_dict_put_rect(ctx, rotated, PDF_NAME(CropBox), fz_make_rect(50, 250, 300, 400));
    });
    // Working from the back keeps the second index valid: a page inserted after page 0 first would
    // have moved the rotated page to index 2.
    insert_blank_after(doc, 1);  // after the last page
    insert_blank_after(doc, 0);
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"L", "", "R", ""}));
    expect_geometry(doc, 1, 842, 595, 0);  // landscape media box: landscape
    expect_geometry(doc, 3, 595, 842, 0);  // portrait media box shown turned: portrait

    mu::Document nested = nested_tree();
    insert_blank_after(nested, 0);  // lands under the inner node, which carries /Rotate 90
    // A blank page that inherited the node's rotation would show as 500 × 300, so it must state a
    // rotation of its own.
    expect_geometry(nested, 1, 300, 500, 0);
    // The nested document has four pages by now, which makes index 4 the first one outside it.
    EXPECT_EQ(test::failure_of([&] { insert_blank_after(nested, 4); }), "Sayfa 5 bu belgede yok.");
}

TEST(DuplicatePage, PutsAnIndependentCopyRightAfterItsSource) {
    mu::Document doc = named_pages(3);
    duplicate_page(doc, 2);  // the last page
    duplicate_page(doc, 0);
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"S1", "S1", "S2", "S3", "S3"}));
    // Different object numbers show that the copy is a page object of its own and not the same
    // page listed twice.
    EXPECT_NE(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, page_object(doc, 0)); }),
              mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, page_object(doc, 1)); }));
    EXPECT_EQ(test::failure_of([&] { duplicate_page(doc, -1); }), "Sayfa 0 bu belgede yok.");
}

TEST(DuplicatePage, TheCopyCarriesWhatItsSourceInherits) {
    mu::Document doc = nested_tree();
    duplicate_page(doc, 1);  // inserted before N3, directly under the root
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"N1", "N2", "N2", "N3"}));
    // The root has no media box or rotation to pass on, so the copy must hold the inherited values
    // itself: 300 × 500 turned by 90.
    expect_geometry(doc, 2, 500, 300, 90);
}

// Saving merges equal objects; two equal page objects must not become one listed twice.
TEST(DuplicatePage, SavedCopiesStayTwoPages) {
    Session session;
    session.adopt(named_pages(2), std::nullopt, "");
    session.mutate([](mu::Document& doc) { duplicate_page(doc, 0); });
    for (int round = 0; round < 2; ++round) {  // the second save starts from merged content
        mu::Document reopened = mu::Document::open_bytes(saved_bytes(session));
        ASSERT_EQ(reopened.page_count(), 3);
        EXPECT_EQ(test::page_texts(reopened), (std::vector<std::string>{"S1", "S1", "S2"}));
        // Both numbers are read before the reopened document moves into the session, where it
        // becomes the input of the next round.
        int first = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, page_object(reopened, 0)); });
        int second = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, page_object(reopened, 1)); });
        EXPECT_NE(first, second) << "round " << round;
        session.adopt(std::move(reopened), std::nullopt, "");
    }
}

// A red square annotation with an appearance made in this session.
void add_square(mu::Document& doc, int index) {
    // pdf_create_annot returns a reference that the holder takes over. The final pdf_update_annot
    // is what builds the appearance stream from rectangle and colour; the tests read that stream
    // back as AP/N.
    mu::PageHolder page = doc.load_page(index);
    auto annot = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_annot(ctx, page.get(), PDF_ANNOT_SQUARE); }));
    mu::call([&](fz_context* ctx) noexcept {
        const float red[3] = {1, 0, 0};
        pdf_set_annot_rect(ctx, annot.get(), fz_make_rect(50, 50, 150, 150));
        pdf_set_annot_color(ctx, annot.get(), 3, red);
        pdf_update_annot(ctx, annot.get());
    });
}

// Keeps the order of /Annots and includes popups, which is why the tests can address annotations
// by position. The pointers are borrowed, so the list is fetched anew after a change.
std::vector<pdf_obj*> annotations_of(const mu::Document& doc, int index) {
    pdf_obj* annots = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, page_object(doc, index), PDF_NAME(Annots)); });
    std::vector<pdf_obj*> result;
    int n = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
    for (int i = 0; i < n; ++i)
        result.push_back(mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, annots, i); }));
    return result;
}

// Gives 0 for null and for an object that is not an indirect reference, so equal numbers prove
// identity just where they are not 0.
int number_of(pdf_obj* obj) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, obj); });
}

// The path is relative to the given dictionary, as in "AP/N", and null comes back when a step is
// missing.
pdf_obj* entry(pdf_obj* dict, const char* path) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, dict, path); });
}

// Returns the stream decoded. The storage pointer belongs to the buffer, so the bytes are copied
// into the string before the holder releases it.
std::string stream_text(pdf_obj* stream) {
    auto buffer =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
    unsigned char* data = nullptr;
    std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(DuplicatePage, AnnotationsAreCopiesOfTheirOwn) {
    mu::Document doc = named_pages(1);
    add_square(doc, 0);
    mu::PageHolder first = doc.load_page(0);
    // A note with a popup makes two annotations that point at each other, through /Popup and
    // /Parent. The copy has to join its own pair, not point back at the originals.
    mu::call([&](fz_context* ctx) noexcept {
        pdf_annot* note = pdf_create_annot(ctx, first.get(), PDF_ANNOT_TEXT);
        pdf_set_annot_popup(ctx, note, fz_make_rect(200, 200, 300, 300));
        pdf_drop_annot(ctx, note);
    });
    // The page is let go before duplicating, so that no loaded page with its own list of
    // annotations stays open while the objects change.
    first.reset();
    std::string original_look = stream_text(entry(annotations_of(doc, 0)[0], "AP/N"));

    duplicate_page(doc, 0);
    auto originals = annotations_of(doc, 0);
    auto copies = annotations_of(doc, 1);
    ASSERT_EQ(originals.size(), 3u);  // square, note, its popup
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_NE(number_of(copies[i]), number_of(originals[i]));
        // A copied annotation must name the new page in /P, at index 1, although the original
        // named page 0.
        EXPECT_EQ(number_of(entry(copies[i], "P")), number_of(page_object(doc, 1)));
    }
    EXPECT_NE(number_of(entry(copies[0], "AP/N")), number_of(entry(originals[0], "AP/N")));
    // In the copied list 0 is the square, 1 the note and 2 its popup: the note's /Popup must be
    // entry 2, and the popup's /Parent entry 1.
    EXPECT_EQ(number_of(entry(copies[1], "Popup")), number_of(copies[2]));
    EXPECT_EQ(number_of(entry(copies[2], "Parent")), number_of(copies[1]));

    // MuPDF rewrites an appearance made in this session in place: the original must keep its look.
    mu::PageHolder copy_page = doc.load_page(1);
    mu::call([&](fz_context* ctx) noexcept {
        const float blue[3] = {0, 0, 1};
        pdf_annot* square = pdf_first_annot(ctx, copy_page.get());
        pdf_set_annot_color(ctx, square, 3, blue);
        pdf_update_annot(ctx, square);
    });
    // The two checks need each other: the first shows that the original kept its stream, the
    // second that recolouring the copy had an effect at all.
    EXPECT_EQ(stream_text(entry(annotations_of(doc, 0)[0], "AP/N")), original_look);
    EXPECT_NE(stream_text(entry(annotations_of(doc, 1)[0], "AP/N")), original_look);
}

// Lists one name per widget, so a field with two widgets on the page appears twice.
// pdf_load_field_name allocates the full name, which is copied and then freed here.
std::vector<std::string> field_names(const mu::Document& doc, int index) {
    mu::PageHolder page = doc.load_page(index);
    std::vector<std::string> names;
    for (pdf_annot* w = mu::call([&](fz_context* ctx) noexcept { return pdf_first_widget(ctx, page.get()); }); w;
         w = mu::call([&](fz_context* ctx) noexcept { return pdf_next_widget(ctx, w); })) {
        char* name =
            mu::call([&](fz_context* ctx) noexcept { return pdf_load_field_name(ctx, pdf_annot_obj(ctx, w)); });
        names.emplace_back(name);
        mu::call([&](fz_context* ctx) noexcept { fz_free(ctx, name); });
    }
    return names;
}

// /T is looked up through the parents, because a field with several widgets keeps its name on the
// parent they share. It compares the nearest partial name, not the full one, and takes the context
// so that it can run inside a mu::call lambda.
bool is_named(fz_context* ctx, pdf_annot* widget, const char* name) noexcept {
    pdf_obj* title = pdf_dict_get_inheritable(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(T));
    return !strcmp(pdf_to_text_string(ctx, title), name);
}

// The copy's widgets belong to the same fields: one value, shown on both pages.
TEST(DuplicatePage, FormFieldsGetASecondWidget) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-form.pdf").string());
    pdf_document* d = doc.pdf();
    auto top_level_fields = [&] {
        return mu::call([&](fz_context* ctx) noexcept {
            return pdf_array_len(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields"));
        });
    };
    // Taken before the copy is made, since a second widget must not add a second entry to the
    // form's list of fields.
    int fields_before = top_level_fields();
    auto names = field_names(doc, 0);
    ASSERT_EQ(names.size(), 9u);

    duplicate_page(doc, 0);
    EXPECT_EQ(field_names(doc, 1), names);
    EXPECT_EQ(top_level_fields(), fields_before);

    mu::PageHolder copy = doc.load_page(1);
    mu::call([&](fz_context* ctx) noexcept {
        for (pdf_annot* w = pdf_first_widget(ctx, copy.get()); w; w = pdf_next_widget(ctx, w))
            if (pdf_widget_type(ctx, w) == PDF_WIDGET_TYPE_TEXT && is_named(ctx, w, "dogumYeri"))
                pdf_set_text_field_value(ctx, w, "Kars");
    });
    // The value was set through the widget on the copy and is read through the one on the first
    // page, so it arrives there only if both belong to one field.
    mu::PageHolder original = doc.load_page(0);
    std::string value = mu::call([&](fz_context* ctx) noexcept {
        for (pdf_annot* w = pdf_first_widget(ctx, original.get()); w; w = pdf_next_widget(ctx, w))
            if (is_named(ctx, w, "dogumYeri"))
                return pdf_field_value(ctx, pdf_annot_obj(ctx, w));
        // A field that is not found yields an empty text, which fails the comparison instead of
        // passing unnoticed.
        return "";
    });
    EXPECT_EQ(value, "Kars");
}

TEST(ReorderPages, NewPositionKHoldsOldPageOrderK) {
    mu::Document doc = named_pages(3);
    // The order is one whose inverse differs: taken as "old page K moves to position order[K]" it
    // would give S2, S3, S1, so the test tells the two readings apart.
    reorder_pages(doc, {2, 0, 1});
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"S3", "S1", "S2"}));

    // The lists are too short, hold a repeat, name a page outside the document, are too long, and
    // are empty. The order must name each page exactly once, and a refused one leaves the previous
    // order in place.
    for (const std::vector<int>& bad : {std::vector<int>{0, 1}, {0, 1, 1}, {0, 1, 3}, {0, 1, 2, 0}, {}})
        EXPECT_EQ(test::failure_of([&] { reorder_pages(doc, bad); }), "Sayfa sırası eksik.") << bad.size();
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"S3", "S1", "S2"}));
}

TEST(ReorderPages, PagesKeepWhatTheyInherited) {
    mu::Document doc = nested_tree();
    reorder_pages(doc, {2, 1, 0});
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"N3", "N2", "N1"}));
    // N3 never had anything from the inner node and must not pick it up, while N2 and N1 keep
    // showing 500 × 300 at 90 wherever they now hang.
    expect_geometry(doc, 0, 595, 842, 0);
    expect_geometry(doc, 1, 500, 300, 90);
    expect_geometry(doc, 2, 500, 300, 90);
    mu::Document reopened = mu::Document::open_bytes(test::bytes_of(doc));
    EXPECT_EQ(test::page_texts(reopened), (std::vector<std::string>{"N3", "N2", "N1"}));
}

TEST(CropPage, TheDrawnRectangleBecomesTheCropBox) {
    struct Case {
        const char* what;
        double width, height;
        int rotate;
        // In points on the page as shown, from its top left corner with y downwards; the corners
        // may come in either order.
        Rect drawn;
        fz_rect expected;  // in PDF space
    };
    // Upright, y is flipped against the height: drawn 100 to 400 becomes 842 - 400 = 442 to 842 -
    // 100 = 742. Turned by 270, both axes swap and flip: x is 595 - 200 = 395 to 595, and y is 842
    // - 100 = 742 to 842.
    const Case cases[] = {
        {"upright", 595, 842, 0, {100, 100, 300, 400}, {100, 442, 300, 742}},
        {"drawn backwards", 595, 842, 0, {300, 400, 100, 100}, {100, 442, 300, 742}},
        {"clipped to the media box", 595, 842, 0, {-50, -50, 100, 100}, {0, 742, 100, 842}},
        // Turned clockwise, the PDF's left edge is shown at the top: x shown is y in PDF space.
        {"turned 90", 595, 842, 90, {0, 0, 100, 200}, {0, 0, 200, 100}},
        {"turned 180", 595, 842, 180, {0, 0, 100, 200}, {495, 0, 595, 200}},
        {"turned 270", 595, 842, 270, {0, 0, 100, 200}, {395, 742, 595, 842}},
    };
    for (const auto& c : cases) {
        mu::Document doc = test::make_document({{c.width, c.height, "", c.rotate}});
        crop_page(doc, 0, c.drawn);
        fz_rect box = crop_box(doc, 0);
        EXPECT_NEAR(box.x0, c.expected.x0, 0.01) << c.what;
        EXPECT_NEAR(box.y0, c.expected.y0, 0.01) << c.what;
        EXPECT_NEAR(box.x1, c.expected.x1, 0.01) << c.what;
        EXPECT_NEAR(box.y1, c.expected.y1, 0.01) << c.what;
        // The cropped page must show what was drawn, clipped to the page. At 90 and 270 the shown
        // page is 842 wide and 595 high, so the sides are swapped for the clipping.
        Rect shown = c.drawn.normalized().intersected(
            {0, 0, c.rotate % 180 ? c.height : c.width, c.rotate % 180 ? c.width : c.height});
        expect_geometry(doc, 0, shown.width(), shown.height(), c.rotate);
    }
}

TEST(CropPage, ASecondCropIsDrawnOnTheCroppedPage) {
    mu::Document doc = test::make_document({{595, 842, ""}});
    crop_page(doc, 0, {100, 142, 500, 742});  // PDF space 100 100 500 700
    // Measured from the corner of the first crop, which is x 100, y 700 in PDF space: x runs from
    // 100 + 10 to 100 + 110, and y from 700 - 220 = 480 to 700 - 20 = 680.
    crop_page(doc, 0, {10, 20, 110, 220});
    fz_rect box = crop_box(doc, 0);
    EXPECT_NEAR(box.x0, 110, 0.01);
    EXPECT_NEAR(box.y0, 480, 0.01);
    EXPECT_NEAR(box.x1, 210, 0.01);
    EXPECT_NEAR(box.y1, 680, 0.01);
}

TEST(CropPage, LessThanEightPointsIsTooSmall) {
    const Rect too_small[] = {
        {587.1, 0, 700, 100},  // 7.9 pt wide once clipped to the media box
        {0, 0, 100, 7.9},
        {600, 0, 700, 100},  // beside the page
    };
    for (const Rect& r : too_small) {
        mu::Document doc = test::make_document({{595, 842, ""}});
        EXPECT_EQ(test::failure_of([&] { crop_page(doc, 0, r); }), "Kırpma alanı çok küçük.") << r.x0 << "," << r.y1;
        // A refused crop must not leave a box behind, so the entry itself is looked for, not its
        // value.
        EXPECT_FALSE(mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_get(ctx, page_object(doc, 0), PDF_NAME(CropBox)) != nullptr;
        }));
    }
    mu::Document doc = test::make_document({{595, 842, ""}});
    // Exactly 8 points are enough: the width is clipped to 595 - 587 = 8, and the height is 8 as
    // drawn.
    crop_page(doc, 0, {587, 0, 700, 8});
    expect_geometry(doc, 0, 8, 8, 0);
}

std::vector<int> every_page(const mu::Document& doc) {
    std::vector<int> all(static_cast<std::size_t>(doc.page_count()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Each operation runs as the window runs it, inside the session's mutate, on the damaged files of
// the corpus: it either succeeds and the result saves and reopens, or it fails and leaves the
// document exactly as it was.
TEST(PageOperations, DamagedFilesChangeWhollyOrNotAtAll) {
    struct Op {
        const char* name;
        std::function<void(mu::Document&)> run;
        // The difference in page count when the operation succeeds. It is 0 too for operations
        // expected to be refused, and for extract, whose result is thrown away while the source
        // keeps its pages.
        int page_change;
    };
    const std::vector<Op> ops = {
        {"rotate", [](mu::Document& d) { rotate_pages(d, every_page(d), 90); }, 0},
        {"delete first", [](mu::Document& d) { delete_pages(d, {0}); }, -1},
        {"delete all", [](mu::Document& d) { delete_pages(d, every_page(d)); }, 0},
        {"insert blank", [](mu::Document& d) { insert_blank_after(d, d.page_count() - 1); }, 1},
        {"duplicate", [](mu::Document& d) { duplicate_page(d, 0); }, 1},
        {"reverse",
         [](mu::Document& d) {
             auto o = every_page(d);
             std::reverse(o.begin(), o.end());
             reorder_pages(d, o);
         },
         0},
        {"bad order",
         [](mu::Document& d) {
             // Page 0 twice is no valid order for a document of whatever length: it is too long
             // for one page, repeats itself for two and is too short for more.
             reorder_pages(d, {0, 0});
         },
         0},
        {"crop",
         [](mu::Document& d) {
             crop_page(d, 0, {10, 10, 200, 200});
         },
         0},
        {"tiny crop",
         [](mu::Document& d) {
             // Five points a side, below the limit of eight, so this takes the path of a refused
             // crop.
             crop_page(d, 0, {10, 10, 15, 15});
         },
         0},
        {"extract", [](mu::Document& d) { extract_pages(d, every_page(d)); }, 0},
    };
    const auto files = test::openable_damaged_files();
    for (const auto& file : files)
        for (const Op& op : ops) {
            const test::Outcome outcome = test::change_wholly_or_not(file, op.run, op.name);
            if (outcome.changed) {
                // Compared against the count that this same damaged file had before, as the files
                // differ in how many pages can be read from them.
                EXPECT_EQ(outcome.pages_after, outcome.pages_before + op.page_change) << file << ", " << op.name;
            }
        }
    // Without this, a corpus that was not found would leave the loops empty and the test would
    // pass having checked nothing.
    EXPECT_GE(files.size(), 4u);
}

}  // namespace
}  // namespace velumo::engine
