/*
 * Checks what page operations do to the labels a viewer shows and how an inserted file's outline
 * joins the target's. Small documents are built from raw PDF objects, changed through the engine,
 * then saved and reopened before the results are read. Labels are read with MuPDF's own functions,
 * which keeps the check independent of the engine code that wrote them. Page positions passed to
 * the operations count from 0, while outline entries number pages from 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/document/outline.h"
#include "engine/document/outline_edit.h"
#include "engine/pages/insert_pages.h"
#include "engine/pages/new_documents.h"
#include "engine/pages/pages.h"
#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/pdf_objects.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Six pages labelled i, ii, iii, 1, 2, A-1 (a front matter, the body, an appendix).
mu::Document labelled(const std::string& labels = "0 << /S /r >> 3 << /S /D >> 5 << /S /D /P (A-) >>", int pages = 6) {
    // The keys in Nums are zero-based page indexes at which a range starts: 0, 3 and 5 by default,
    // so the roman range covers three pages, the decimal one two and the A- range the last.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [" + labels + "] >> >>"};
    std::string kids;
    // The catalog is object 1 and the page tree object 2, so page i is object i + 3. The page
    // objects below must be appended in that same order for these references to hold.
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(i + 3) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    return mu::Document::open_bytes(test::raw_pdf(objects));
}

// The labels MuPDF's own reader gives each page, after a save.
std::vector<std::string> shown_labels(const mu::Document& doc) {
    // The reopened document has to stay alive in this function, because d points into it.
    mu::Document saved = test::reopened(doc);
    pdf_document* d = saved.pdf();
    std::vector<std::string> labels;
    for (int i = 0; i < saved.page_count(); ++i) {
        char label[64];
        mu::call([&](fz_context* ctx) noexcept { pdf_page_label(ctx, d, i, label, sizeof label); });
        labels.emplace_back(label);
    }
    return labels;
}

// Tells a missing label tree from one that merely numbers the pages 1, 2, 3, since both would look
// the same in shown_labels. The pointer is only compared with null, so nothing refers to the
// reopened document after it closes.
bool has_page_labels(const mu::Document& doc) {
    mu::Document saved = test::reopened(doc);
    pdf_document* d = saved.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
               return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/PageLabels");
           }) != nullptr;
}

TEST(PageLabels, EachPageKeepsItsLabelThroughEveryPageOperation) {
    struct Case {
        const char* what;
        // Returns the document to inspect: the changed input for most cases, a new one for
        // extraction.
        std::function<mu::Document(mu::Document&)> change;
        std::vector<std::string> labels;
    };
    auto in_place = [](std::function<void(mu::Document&)> op) {
        // The operation is captured by value because the returned lambda outlives the parameter.
        // The document is moved out, so the caller must go on with the result and not with what it
        // passed in.
        return [op](mu::Document& doc) {
            op(doc);
            return std::move(doc);
        };
    };
    const Case cases[] = {
        {"the front matter deleted",
         in_place([](mu::Document& d) {
             delete_pages(d, {0, 1, 2});
         }),
         {"1", "2", "A-1"}},
        {"a page in the middle deleted",
         in_place([](mu::Document& d) {
             // Indexes 1 and 4 both refer to the original order: they are the pages labelled ii
             // and 2, whichever is taken out first.
             delete_pages(d, {1, 4});
         }),
         {"i", "iii", "1", "A-1"}},
        // A new page goes on with its predecessor's range; the pages after it keep theirs.
        {"a blank page added",
         in_place([](mu::Document& d) { insert_blank_after(d, 1); }),
         {"i", "ii", "iii", "iii", "1", "2", "A-1"}},
        {"a page duplicated",
         in_place([](mu::Document& d) { duplicate_page(d, 3); }),
         {"i", "ii", "iii", "1", "1", "2", "A-1"}},
        {"the pages reordered",
         in_place([](mu::Document& d) {
             // The list names old indexes in their new order, so old page 5, labelled A-1, comes
             // first and the other five follow unchanged.
             reorder_pages(d, {5, 0, 1, 2, 3, 4});
         }),
         {"A-1", "i", "ii", "iii", "1", "2"}},
        {"pages extracted, one twice",
         [](mu::Document& d) {
             // The output has one page per listed index, so index 0 given twice yields two pages
             // labelled i.
             return extract_pages(d, {4, 0, 0});
         },
         {"2", "i", "i"}},
        {"a labelled file inserted",
         in_place([](mu::Document& d) { insert_document_pages(d, labelled("0 << /S /a >>", 3), 3, "ek"); }),
         {"i", "ii", "iii", "a", "b", "c", "1", "2", "A-1"}},
        // Pages of a file without labels are numbered as that file showed them.
        {"an unlabelled file appended",
         in_place([](mu::Document& d) { insert_document_pages(d, test::blank_document(2), 6, "ek"); }),
         {"i", "ii", "iii", "1", "2", "A-1", "1", "2"}},
    };
    for (const Case& c : cases) {
        // A fresh document is needed for each case, since an in-place change empties the one it
        // was given.
        mu::Document doc = labelled();
        mu::Document result = c.change(doc);
        EXPECT_EQ(shown_labels(result), c.labels) << c.what;
    }
}

TEST(PageLabels, ADocumentWithoutLabelsGetsNone) {
    mu::Document doc = test::blank_document(4);
    delete_pages(doc, {0});
    insert_blank_after(doc, 0);
    duplicate_page(doc, 1);
    // The list must fit the page count at this point: 4 pages, less one deleted, plus one blank
    // and one copy, make 5.
    reorder_pages(doc, {4, 3, 2, 1, 0});
    insert_document_pages(doc, test::blank_document(1), 2, "ek");
    EXPECT_FALSE(has_page_labels(doc));
    EXPECT_FALSE(has_page_labels(extract_pages(doc, {1, 2})));
    // Labels into an unlabelled document: its own pages keep their numbers.
    insert_document_pages(doc, labelled("0 << /S /R >>", 2), 0, "ek");
    // The document has six pages by now. They stay 1 to 6 rather than becoming 3 to 8 behind the
    // two inserted ones.
    EXPECT_EQ(shown_labels(doc), (std::vector<std::string>{"I", "II", "1", "2", "3", "4", "5", "6"}));
}

TEST(MergedOutline, TheInsertedFilesOutlineHangsUnderOneEntryNamedAfterIt) {
    mu::Document doc = test::blank_document(2);
    add_outline_entry(doc, "Kapak", 1);
    const mu::Document source = mu::Document::open_bytes(test::document_with_an_outline_of_every_kind());
    insert_document_pages(doc, source, 1, "rapor");
    mu::Document saved = test::reopened(doc);

    // The file goes in after the first page, so its page numbers rise by one and its levels by
    // one: Uri alt, on page 1 of the source, becomes level 3 on page 2. The entry named rapor
    // points at the first inserted page. Uri leads to a web address and has no page, hence -1.
    const std::vector<OutlineEntry> expected = {
        {1, "Kapak", 1},   {1, "rapor", 2}, {2, "Uri", -1}, {3, "Uri alt", 2}, {2, "Adli", 3},
        {2, "Gorunum", 2}, {3, "Alt1", 4},  {3, "Alt2", 3}, {2, "Kapali", 4},  {3, "Gizli alt", 2},
    };
    EXPECT_EQ(read_outline(saved), expected);
    const std::vector<OutlineLink> links = read_outline_links(saved);
    // The indexes used below rely on the links coming in the same order as the entries: 2 is Uri,
    // 5 is Gorunum and 8 is Kapali.
    ASSERT_EQ(links.size(), expected.size());
    // The new entry is closed; the copied ones keep their state, addresses and views.
    EXPECT_FALSE(links[1].open);
    EXPECT_FALSE(links[2].open);
    EXPECT_EQ(links[2].uri, "https://ornek.com/");
    EXPECT_TRUE(links[5].open);
    EXPECT_FALSE(links[8].open);
    const auto view = [&](const mu::Document& d, const std::string& uri) {
        return mu::call(
            [&, f = d.fz(), u = uri.c_str()](fz_context* ctx) noexcept { return fz_resolve_link_dest(ctx, f, u); });
    };
    // Gorunum is entry 3 in the source and entry 5 in the result, because Kapak and rapor now
    // stand before it.
    const fz_link_dest before = view(source, read_outline_links(source)[3].uri);
    const fz_link_dest after = view(saved, links[5].uri);
    // Only the page moves, by the one page in front of the inserted file. The kind of view, its
    // position and its zoom must come through unchanged.
    EXPECT_EQ(after.loc.page, before.loc.page + 1);
    EXPECT_EQ(after.type, before.type);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(after.zoom, before.zoom);

    // A file without an outline adds no entry.
    insert_document_pages(doc, test::blank_document(1), 0, "bos");
    EXPECT_EQ(read_outline(test::reopened(doc)).size(), expected.size());
}

}  // namespace
}  // namespace velumo::engine
