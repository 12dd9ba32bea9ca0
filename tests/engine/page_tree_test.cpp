#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "mupdf/error.h"
#include "mupdf/guard.h"
#include "mupdf/page_tree.h"
#include "support/crafted_pdfs.h"
#include "support/hostile_files.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

// The document after `edit` changed its objects, written plainly (nothing merged or renumbered),
// so the bytes hold exactly what the edit made.
mu::Bytes edited_copy(mu::Document doc, const std::function<void(pdf_document*)>& edit) {
    edit(doc.pdf());
    mu::WriteOptions plain;
    plain.keep_id = true;
    return doc.write(plain);
}

pdf_obj* page_tree_root(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"); });
}

int page_object_number(pdf_document* doc, int index) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_lookup_page_obj(ctx, doc, index)); });
}

mu::Document three_pages() {
    return test::make_document({{595, 842, "BT /F1 24 Tf 72 700 Td (Sayfa 1) Tj ET"},
                                {595, 842, "BT /F1 24 Tf 72 700 Td (Sayfa 2) Tj ET"},
                                {595, 842, "BT /F1 24 Tf 72 700 Td (Sayfa 3) Tj ET"}});
}

void put_count(pdf_document* d, int count) {
    pdf_obj* root = page_tree_root(d);
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put_int(ctx, root, PDF_NAME(Count), count); });
}

// A chain of `levels` page tree nodes, the root first, the last holding the pages `leaves` times
// over; with `shared`, each node lists the next one twice.
void grow_tree(pdf_document* d, int levels, bool shared) {
    const int page = page_object_number(d, 0);
    pdf_obj* root = page_tree_root(d);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* node = root;
        for (int level = 1; level < levels; ++level) {
            pdf_obj* next = pdf_add_new_dict(ctx, d, 3);
            pdf_dict_put(ctx, next, PDF_NAME(Type), PDF_NAME(Pages));
            pdf_dict_put(ctx, next, PDF_NAME(Parent), node);
            pdf_obj* kids = pdf_dict_put_array(ctx, node, PDF_NAME(Kids), 2);
            pdf_array_push(ctx, kids, next);
            if (shared)
                pdf_array_push(ctx, kids, next);
            pdf_dict_put_int(ctx, node, PDF_NAME(Count), 1);
            if (node != root)
                pdf_drop_obj(ctx, node);
            node = next;
        }
        pdf_obj* kids = pdf_dict_put_array(ctx, node, PDF_NAME(Kids), 2);
        pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, d, page, 0));
        if (shared)
            pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, d, page, 0));
        pdf_dict_put_int(ctx, node, PDF_NAME(Count), 1);
        if (node != root)
            pdf_drop_obj(ctx, node);
    });
}

// Each tree is damaged as files met in the wild or made to attack are; MuPDF would size its page
// map by a lying count (tens of gigabytes), stop at a loop, or show no page at all.
TEST(PageTree, ADocumentReadsAsThePagesItsTreeHolds) {
    struct Case {
        const char* name;
        std::function<void(pdf_document*)> edit;
        std::vector<std::string> texts;
    };
    const std::vector<std::string> all = {"Sayfa 1", "Sayfa 2", "Sayfa 3"};
    const std::vector<Case> cases = {
        {"a count of 2147483647", [](pdf_document* d) { put_count(d, 2147483647); }, all},
        {"a count of 0", [](pdf_document* d) { put_count(d, 0); }, all},
        {"a negative count", [](pdf_document* d) { put_count(d, -3); }, all},
        {"the root among its own kids",
         [](pdf_document* d) {
             mu::call([&](fz_context* ctx) noexcept {
                 pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root));
                 pdf_array_push(ctx, pdf_dict_getp(ctx, catalog, "Pages/Kids"),
                                pdf_dict_get(ctx, catalog, PDF_NAME(Pages)));
             });
         },
         all},
        {"kids that are no page",
         [](pdf_document* d) {
             mu::call([&](fz_context* ctx) noexcept {
                 pdf_obj* kids = pdf_dict_get(ctx, page_tree_root(d), PDF_NAME(Kids));
                 pdf_array_insert(ctx, kids, PDF_NULL, 1);
                 pdf_array_push_int(ctx, kids, 7);
                 pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, d, 9999, 0));
             });
         },
         // A null and a number go; the object the file lacks is a lost page, blank as MuPDF shows it.
         {"Sayfa 1", "Sayfa 2", "Sayfa 3", ""}},
        {"a root without /Type",
         [](pdf_document* d) {
             mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, page_tree_root(d), PDF_NAME(Type)); });
         },
         all},
        {"a page for a root",
         [](pdf_document* d) {
             const int page = page_object_number(d, 0);
             mu::call([&](fz_context* ctx) noexcept {
                 pdf_dict_put_drop(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)), PDF_NAME(Pages),
                                   pdf_new_indirect(ctx, d, page, 0));
             });
         },
         {"Sayfa 1"}},
        {"an inner node claiming 1000 pages",
         [](pdf_document* d) {
             const int page = page_object_number(d, 1);
             pdf_obj* root = page_tree_root(d);
             mu::call([&](fz_context* ctx) noexcept {
                 pdf_obj* node = pdf_add_new_dict(ctx, d, 4);
                 pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
                 pdf_dict_put_int(ctx, node, PDF_NAME(Count), 1000);
                 pdf_array_push_drop(ctx, pdf_dict_put_array(ctx, node, PDF_NAME(Kids), 1),
                                     pdf_new_indirect(ctx, d, page, 0));
                 pdf_array_put(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)), 1, node);
                 pdf_drop_obj(ctx, node);
             });
         },
         all},
    };
    for (const Case& c : cases) {
        const mu::Bytes bytes = edited_copy(three_pages(), c.edit);
        mu::Document doc = mu::Document::open_bytes(bytes);
        EXPECT_TRUE(doc.page_tree_mended()) << c.name;
        EXPECT_EQ(test::page_texts(doc), c.texts) << c.name;
        // What is saved reads the same elsewhere, and so does a snapshot, which appends to the
        // file only what changed: the mended tree is written.
        EXPECT_FALSE(mu::Document::open_bytes(test::bytes_of(doc)).page_tree_mended()) << c.name;
        EXPECT_EQ(test::page_texts(mu::Document::open_snapshot(doc.snapshot())), c.texts) << c.name;
    }
    EXPECT_FALSE(mu::Document::open_bytes(test::bytes_of(three_pages())).page_tree_mended());
}

// One changed byte can leave a page's object beyond MuPDF's parser, or make a kid of the tree an
// object stream (found by fuzzing: MuPDF counted it as a page, the saved file lost it), where
// other readers still count a page: it stays, blank, and the pages after it keep their numbers.
TEST(PageTree, AKidThatCannotBeAPageStaysAsABlankPage) {
    auto page = [](const char* contents) {
        return std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents ") + contents +
               " /Resources << /Font << /F1 7 0 R >> >> >>";
    };
    const std::string object_stream = "<< /Type /ObjStm /N 1 /First 4 /Length 10 >>\nstream\n11 0 true\nendstream";
    const mu::Bytes bytes = test::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 8 0 R 10 0 R] /Count 5 >>",
        page("6 0 R"),
        "<< /Type /Page /Parent 2\xB3"
        "0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>",
        page("9 0 R"),
        test::stream_object("BT /F1 24 Tf 72 200 Td (Sayfa 1) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "null",
        test::stream_object("BT /F1 24 Tf 72 200 Td (Sayfa 3) Tj ET"),
        object_stream,
    });
    mu::Document doc = mu::Document::open_bytes(bytes);
    EXPECT_TRUE(doc.page_tree_mended());
    EXPECT_EQ(test::page_texts(doc), (std::vector<std::string>{"Sayfa 1", "", "Sayfa 3", "", ""}));
    EXPECT_EQ(test::page_texts(mu::Document::open_bytes(test::bytes_of(doc))), test::page_texts(doc));

    // Such a stream in the root's place is no page tree at all.
    const mu::Bytes no_tree = test::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", object_stream});
    EXPECT_EQ(mu::Document::open_bytes(no_tree).page_count(), 0);
}

// A real file with sixteen bytes of a page's dictionary zeroed (found by mutating it): the page is
// blank, and a change appended to the file and saved keeps all twenty pages. The blank page once
// held its node's own dictionary as /Parent, which filed the node's mended kids under the page, so
// the appended update lost them and the saved tree held a content stream and a null for pages.
TEST(PageTree, AMendedTreeSurvivesAChangeAppendedToTheFile) {
    std::ifstream in(test::shared_dir() / "corpus/rotated/apex-20p-rot-all.pdf", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t body = file.find("\n18 0 obj\n<< /") + 15;
    ASSERT_NE(body, std::string::npos + 15);
    file.replace(body, 16, std::string(16, '\0'));
    mu::Document doc = mu::Document::open_bytes(mu::Bytes(file.begin(), file.end()));
    ASSERT_EQ(doc.page_count(), 20);
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        for (int i = 0; i < 20; ++i)
            pdf_dict_put_int(ctx, pdf_lookup_page_obj(ctx, d, i), PDF_NAME(Rotate), 90);
    });
    mu::WriteOptions saving;
    saving.garbage = 4;
    const mu::Bytes saved = mu::Document::open_bytes(doc.snapshot().flattened()).write(saving);
    const mu::Document reopened = mu::Document::open_bytes(saved);
    EXPECT_FALSE(reopened.page_tree_mended());
    EXPECT_EQ(reopened.page_count(), 20);
}

// Damage that MuPDF meets only when it reads a certain object, which a save reads and the page
// count does not (both found by fuzzing: the saved file held another number of pages than the
// document shown). Whatever MuPDF makes of such a file, the document shown is the one saved.
TEST(PageTree, TheDocumentShownIsTheDocumentSaved) {
    const auto text_of = [](const mu::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    // In a file that MuPDF repairs at open, an object stream claims the page tree's root and breaks
    // on a later object: the first reading of the root fails, later ones find what the stream held
    // before it broke. A trailer naming the catalog and the information keeps the repair from
    // reading every object.
    std::string broken_object_stream = text_of(test::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>",
        test::stream_object("0 0 m 300 300 l S"),
        "null",
        "<< /Type /ObjStm /N 2 /First 9 /Length 25 >>\nstream\n2 0 5 15 << /S /GoTo >> }\nendstream",
    }));
    broken_object_stream.replace(broken_object_stream.rfind("xref\n0 "), std::string::npos,
                                 "trailer\n<< /Root 1 0 R /Info 5 0 R /Size 7 >>\nstartxref\n1\n%%EOF\n");
    // The font's object lacks its keyword: reading it makes MuPDF rebuild the cross-reference table
    // from the objects it finds, and a link's unclosed array hides the second page from that search
    // up to the stray bracket of object 9.
    std::string wrong_header = text_of(test::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Annots [5 0 R] >>",
        test::stream_object("BT /F1 24 Tf 72 200 Td (Sayfa 1) Tj ET"),
        "<< /Subtype /Link /Rect [ 1 2 3 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 8 0 R"
        " /Resources << /Font << /F1 7 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        test::stream_object("BT /F1 24 Tf 72 200 Td (Sayfa 2) Tj ET"),
        test::stream_object("]"),
    }));
    wrong_header.replace(wrong_header.find("7 0 obj"), 7, "7 0 obk");
    for (const std::string& damaged : {broken_object_stream, wrong_header}) {
        mu::Document doc = mu::Document::open_bytes(mu::Bytes(damaged.begin(), damaged.end()));
        EXPECT_EQ(mu::Document::open_bytes(test::bytes_of(doc)).page_count(), doc.page_count());
    }
}

// One changed byte in an object's header makes MuPDF rebuild the cross-reference table when it
// reads the object, and the rebuilt table lacks the object: a page tree node loses every page
// below it (found by mutating real files: 15 of 20 pages were left). Read from behind its header,
// the object keeps its pages; one whose header names another object is left as a blank page.
TEST(PageTree, AnObjectWithADamagedHeaderIsReadFromBehindIt) {
    const test::HostileFile damaged = test::damaged_object_header();
    std::vector<std::string> all;
    for (int number = 1; number <= 20; ++number)
        all.push_back("Sayfa " + std::to_string(number));
    std::vector<std::string> third_blank = all;
    third_blank[2] = "";
    const auto retouched = [&](const std::string& from, const std::string& to) {
        std::string bytes = damaged.bytes;
        bytes.replace(bytes.find("13 0 \xa9"
                                 "bj"),
                      8, "13 0 obj");
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"an inner node's keyword", damaged.bytes, all},
        {"a content stream's keyword", retouched("\n27 0 obj", "\n27 0 obk"), all},
        {"a node without its keyword", retouched("\n13 0 obj\n", "\n13 0    \n"), all},
        {"a page naming another object", retouched("\n5 0 obj", "\n6 0 obj"), third_blank},
    };
    for (const Case& c : cases) {
        mu::Document doc = mu::Document::open_bytes(mu::Bytes(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(test::page_texts(doc), c.texts) << c.name;
        EXPECT_FALSE(mu::call([&](fz_context* ctx) noexcept { return pdf_was_repaired(ctx, doc.pdf()); })) << c.name;
        EXPECT_EQ(test::page_texts(mu::Document::open_bytes(test::bytes_of(doc))), c.texts) << c.name;
        EXPECT_EQ(test::page_texts(mu::Document::open_snapshot(doc.snapshot())), c.texts) << c.name;
    }
}

TEST(PageTree, TreesBeyondTheLimitsAreRefused) {
    auto opened = [](int levels, bool shared) {
        return mu::Document::open_bytes(
            edited_copy(three_pages(), [&](pdf_document* d) { grow_tree(d, levels, shared); }));
    };
    EXPECT_EQ(opened(mu::kMaxPageTreeDepth, false).page_count(), 1);
    // 2^20 pages from 21 nodes, each listing the next twice.
    for (const auto& [levels, shared] : {std::pair{mu::kMaxPageTreeDepth + 1, false}, std::pair{20, true}}) {
        try {
            opened(levels, shared);
            ADD_FAILURE() << levels << " levels opened";
        } catch (const mu::Error& e) {
            EXPECT_EQ(e.code(), FZ_ERROR_LIMIT) << e.what();
        }
    }
    EXPECT_EQ(opened(19, true).page_count(), 1 << 19);
}

}  // namespace
}  // namespace velumo
