/*
 * Tests that PDFs whose bookmarks, form fields, annotations, name trees or structure elements
 * refer back to themselves are mended on opening, so that later page operations finish. Small PDFs
 * are written object by object and opened from memory, and the messages gathered in the current
 * MuPDF context tell whether opening mended something. The second test is the counterpart:
 * repeated references without a loop must bring no message and keep their entries. Messages belong
 * to the context, not to a document, so they are emptied before a file is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/outline.h"
#include "engine/pages/new_documents.h"
#include "engine/pages/pages.h"
#include "mupdf/context.h"
#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

// Two pages (objects 3 and 4) reading "Sayfa 1" and "Sayfa 2"; `catalog` follows /Pages in the
// catalog, `page_1` in page 1's dictionary, and `extra` are objects 7 on.
mu::Bytes two_pages(const std::string& catalog, const std::string& page_1, const std::vector<std::string>& extra) {
    // The position in this list is the object number, starting at 1, and the references in the
    // strings rely on it. Eight objects stand here, so the first of `extra` is object 9; one
    // inserted in between would shift the numbers the cases use.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> " +
            page_1 + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 8 0 R"
        " /Resources << /Font << /F1 6 0 R >> >> >>",
        test::stream_object("BT /F1 12 Tf 20 250 Td (Sayfa 1) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< >>",
        test::stream_object("BT /F1 12 Tf 20 250 Td (Sayfa 2) Tj ET"),
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    return test::raw_pdf(objects);
}

// Follows a path such as Root/AcroForm/Fields from the trailer. The result is borrowed from the
// document, so it must not outlive `doc`, and it is null when a part of the path is absent.
pdf_obj* lookup(const mu::Document& doc, const char* path) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), path); });
}

int array_length(pdf_obj* array) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
}

// References are resolved on the way, so `index` may name an indirect object. A missing key gives
// null.
pdf_obj* entry(pdf_obj* array, int index, const char* key) {
    return mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, pdf_array_get(ctx, array, index), key); });
}

// Each tree loops as a file made to attack a reader does; MuPDF would recurse until the stack
// overflows or spin for good when it rearranges pages. Opened, each reads as a tree, every page
// operation ends, and the window is told that something was mended.
TEST(ObjectTrees, LoopsAreCutAtOpenSoThatEveryPageOperationEnds) {
    struct Case {
        const char* name;
        std::string catalog;
        std::string page_1;
        std::vector<std::string> extra;  // objects 9 on
        // How many outline entries remain once the loop is cut; 0 where the case has no outline.
        // Two bookmarks that follow each other still count as 2, since just the link back from 11
        // to 10 closes the loop.
        int bookmarks;
    };
    const std::vector<Case> cases = {
        {"a bookmark that is its own first child and successor",
         "/Outlines 9 0 R",
         "",
         {"<< /First 10 0 R /Last 10 0 R /Count 1 >>",
          "<< /Title (A) /Parent 9 0 R /Dest [4 0 R /Fit] /First 10 0 R /Last 10 0 R /Next 10 0 R >>"},
         1},
        {"two bookmarks that follow each other",
         "/Outlines 9 0 R",
         "",
         {"<< /First 10 0 R /Last 11 0 R /Count 2 >>", "<< /Title (A) /Parent 9 0 R /Dest [3 0 R /Fit] /Next 11 0 R >>",
          "<< /Title (B) /Parent 9 0 R /Dest [4 0 R /Fit] /Prev 10 0 R /Next 10 0 R >>"},
         2},
        {"a bookmark whose child is the outline",
         "/Outlines 9 0 R",
         "",
         {"<< /First 10 0 R /Last 10 0 R /Count 1 >>", "<< /Title (A) /Parent 9 0 R /First 9 0 R /Last 9 0 R >>"},
         1},
        {"a field that is its own parent",
         "/AcroForm << /Fields [9 0 R] >>",
         "/Annots [9 0 R]",
         {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [10 10 90 30] /P 3 0 R /Parent 9 0 R >>"},
         0},
        {"a widget whose parent field lists itself as a kid",
         "/AcroForm << /Fields [9 0 R] >>",
         "/Annots [10 0 R]",
         {"<< /FT /Tx /T (a) /Kids [9 0 R 10 0 R] >>",
          "<< /Type /Annot /Subtype /Widget /Rect [10 10 90 30] /P 3 0 R /Parent 9 0 R >>"},
         0},
        {"two fields that are each other's parent",
         "/AcroForm << /Fields [9 0 R] >>",
         "/Annots [10 0 R]",
         {"<< /FT /Tx /Kids [10 0 R] /Parent 10 0 R >>",
          "<< /Type /Annot /Subtype /Widget /Rect [10 10 90 30] /P 3 0 R /Parent 9 0 R /Kids [9 0 R] >>"},
         0},
        {"a popup that is its own parent",
         "",
         "/Annots [9 0 R]",
         {"<< /Type /Annot /Subtype /Popup /Rect [10 10 90 30] /Parent 9 0 R >>"},
         0},
        {"a name tree node that is its own kid",
         "/Names << /Dests 9 0 R >>",
         "",
         {"<< /Kids [9 0 R 10 0 R] >>", "<< /Names [(a) [4 0 R /Fit]] /Limits [(a) (a)] >>"},
         0},
        {"a structure element that is its own kid and parent",
         "/StructTreeRoot 9 0 R",
         "/StructParents 0",
         {"<< /Type /StructTreeRoot /K 10 0 R /ParentTree << /Nums [0 [10 0 R]] >> >>",
          "<< /Type /StructElem /S /P /P 10 0 R /Pg 3 0 R /K [0 10 0 R] >>"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier cases left behind, so that the messages found after opening come from
        // this file.
        mu::Context::current().take_messages();
        const mu::Bytes file = two_pages(c.catalog, c.page_1, c.extra);
        mu::Document doc = mu::Document::open_bytes(file);
        EXPECT_FALSE(mu::Context::current().take_messages().empty());  // the window says parts were unreadable
        EXPECT_EQ(engine::read_outline(doc).size(), static_cast<std::size_t>(c.bookmarks));

        // Extraction comes first, while index 1 is still "Sayfa 2". Reordering by {1, 0} then puts
        // "Sayfa 2" in front, and deleting index 0 removes it, which leaves "Sayfa 1".
        const mu::Document extracted = engine::extract_pages(doc, {1});
        EXPECT_EQ(test::page_texts(extracted), std::vector<std::string>{"Sayfa 2"});
        engine::reorder_pages(doc, {1, 0});
        engine::delete_pages(doc, {0});
        // Reading the result from its saved bytes shows that the changed document can also be
        // written and opened again.
        const mu::Document saved = mu::Document::open_bytes(test::bytes_of(doc));
        EXPECT_EQ(test::page_texts(saved), std::vector<std::string>{"Sayfa 1"});
    }
}

// What producers write carelessly but without a loop stays: a widget listed both in /Fields and
// under its parent field, and a name tree leaf listed twice.
TEST(ObjectTrees, ATreeWithoutALoopIsLeftAsItIs) {
    mu::Context::current().take_messages();
    // Object 9 is the field and 10 its widget, listed in /Fields as well as in /Kids; 11 is the
    // name tree root, which names leaf 12 twice. Following kids downwards never returns to an
    // object above, so nothing is to be cut.
    const mu::Document doc = mu::Document::open_bytes(
        two_pages("/AcroForm << /Fields [9 0 R 10 0 R] >> /Names << /Dests 11 0 R >>", "/Annots [10 0 R]",
                  {"<< /FT /Tx /T (a) /Kids [10 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /Rect [10 10 90 30] /P 3 0 R /Parent 9 0 R >>",
                   "<< /Kids [12 0 R 12 0 R] >>", "<< /Names [(a) [4 0 R /Fit]] /Limits [(a) (a)] >>"}));
    EXPECT_TRUE(mu::Context::current().take_messages().empty());
    pdf_obj* fields = lookup(doc, "Root/AcroForm/Fields");
    // Both mentions of the widget must survive, here and in the field's Kids, along with its link
    // up to the parent.
    EXPECT_EQ(array_length(fields), 2);
    EXPECT_EQ(array_length(entry(fields, 0, "Kids")), 1);
    EXPECT_NE(entry(fields, 1, "Parent"), nullptr);
    EXPECT_EQ(array_length(lookup(doc, "Root/Names/Dests/Kids")), 2);
}

}  // namespace
}  // namespace velumo
