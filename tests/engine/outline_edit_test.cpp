/*
 * Checks how adding and removing bookmarks changes a PDF's outline, both as read_outline reports
 * it and in the raw dictionaries. The helpers follow the First and Next links through MuPDF, so
 * the entries the engine lists can be held against the stored Count, target and style values. A
 * test records what it needs before the edit, because edits change the document in place, then
 * compares afterwards and reads the saved bytes once more. Titles identify entries across an edit,
 * since an index shifts when an earlier entry goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/document/outline.h"
#include "engine/document/outline_edit.h"
#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/failure_of.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Gives null when the key is absent, which ends the loops over Next and First below. The object is
// borrowed from the dictionary, so callers must not drop it.
pdf_obj* get(pdf_obj* dict, pdf_obj* key) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, dict, key); });
}

// A missing Count reads as 0, so a leaf needs no special case in the sums or in is_open.
int count_of(pdf_obj* node) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_int(ctx, node, PDF_NAME(Count)); });
}

std::string printed(pdf_obj* obj) {
    // An absent key prints as a dash, so a value that an edit adds or loses changes the text.
    if (!obj)
        return "-";
    std::size_t length = 0;
    // With no buffer passed in, MuPDF allocates the text itself and reports its size through
    // length. The string must copy it before fz_free gives that memory back.
    char* text =
        mu::call([&](fz_context* ctx) noexcept { return pdf_sprint_obj(ctx, nullptr, 0, &length, obj, 1, 0); });
    std::string result(text, length);
    mu::call([&](fz_context* ctx) noexcept { fz_free(ctx, text); });
    return result;
}

// The object pointer is borrowed from the document, so a Node must not outlive the document it
// came from.
struct Node {
    std::string title;
    pdf_obj* obj;
};

// The outline's entries in reading order.
std::vector<Node> nodes_of(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    pdf_obj* root =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Outlines"); });
    std::vector<Node> nodes;
    std::vector<pdf_obj*> todo;
    if (pdf_obj* first = root ? get(root, PDF_NAME(First)) : nullptr)
        todo.push_back(first);
    // The cap on collected nodes ends the walk even if a broken edit has linked Next or First back
    // into a loop; the test then fails on a comparison instead of hanging.
    while (!todo.empty() && nodes.size() < 10000) {
        pdf_obj* node = todo.back();
        todo.pop_back();
        nodes.push_back(
            {mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_text_string(ctx, node, PDF_NAME(Title)); }),
             node});
        // Next goes on the stack before First, so the child is popped first and the order is
        // parent, children, then sibling. For Uri, the sibling Adli is pushed, then Uri alt, and
        // Uri alt comes out next.
        if (pdf_obj* next = get(node, PDF_NAME(Next)))
            todo.push_back(next);
        if (pdf_obj* first = get(node, PDF_NAME(First)))
            todo.push_back(first);
    }
    return nodes;
}

// Each entry's own look and target, by title: what an edit elsewhere must leave alone.
std::map<std::string, std::string> looks(const mu::Document& doc) {
    // Entries that share a title would overwrite one another here, so this suits documents whose
    // titles are distinct.
    std::map<std::string, std::string> by_title;
    for (const Node& n : nodes_of(doc))
        by_title[n.title] = printed(get(n.obj, PDF_NAME(A))) + printed(get(n.obj, PDF_NAME(Dest))) +
                            printed(get(n.obj, PDF_NAME(C))) + printed(get(n.obj, PDF_NAME(F)));
    return by_title;
}

// Every /Count is the number of entries shown under an open entry (negative for a closed one).
void expect_counts_agree(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    pdf_obj* root =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Outlines"); });
    // The outline root is checked along with the entries, since its Count must also follow when a
    // top-level entry comes or goes.
    std::vector<pdf_obj*> parents = {root};
    for (const Node& n : nodes_of(doc))
        parents.push_back(n.obj);
    for (pdf_obj* parent : parents) {
        int shown = 0;
        // A child counts as one line plus whatever it shows itself. A closed child has a negative
        // Count, which max turns into 0, so children with counts 2, -1 and 0 add up to 3 + 1 + 1 =
        // 5.
        for (pdf_obj* c = get(parent, PDF_NAME(First)); c; c = get(c, PDF_NAME(Next)))
            shown += 1 + std::max(0, count_of(c));
        // Only the size is compared here, because a closed parent stores the same number with a
        // minus sign; the sign is what is_open looks at.
        EXPECT_EQ(std::abs(count_of(parent)), shown) << printed(get(parent, PDF_NAME(Title)));
    }
}

// False means closed, childless or not found, so a false result by itself does not show that the
// entry exists.
bool is_open(const mu::Document& doc, const std::string& title) {
    for (const Node& n : nodes_of(doc))
        if (n.title == title)
            return count_of(n.obj) > 0;
    return false;
}

// Works on its own copy, so the caller's list keeps its pages. With the pages equal, a comparison
// rests on levels and titles.
std::vector<OutlineEntry> without_pages(std::vector<OutlineEntry> entries) {
    for (auto& e : entries)
        e.page = 0;
    return entries;
}

TEST(OutlineEdit, AddingAnEntryLeavesEveryOtherAsItWas) {
    mu::Document doc = mu::Document::open_bytes(test::document_with_an_outline_of_every_kind());
    const auto before = read_outline(doc);
    const auto looks_before = looks(doc);
    add_outline_entry(doc, "Yeni — İĞDIR", 2);

    auto expected = before;
    // The new entry is expected last and at level 1, even though the document ends with a nested
    // entry.
    expected.push_back({1, "Yeni — İĞDIR", 2});
    EXPECT_EQ(read_outline(doc), expected);
    // Reading the saved bytes shows that the change reached the file and not just the objects in
    // memory.
    EXPECT_EQ(read_outline(mu::Document::open_bytes(test::bytes_of(doc))), expected);
    auto looks_after = looks(doc);
    looks_after.erase("Yeni — İĞDIR");
    EXPECT_EQ(looks_after, looks_before);
    EXPECT_FALSE(is_open(doc, "Uri"));
    EXPECT_TRUE(is_open(doc, "Gorunum"));
    expect_counts_agree(doc);

    // A document with no outline at all: the first entry needs a root created for it.
    mu::Document plain = test::blank_document(2);
    add_outline_entry(plain, "Tek", 2);
    EXPECT_EQ(read_outline(plain), (std::vector<OutlineEntry>{{1, "Tek", 2}}));
    // Page numbers start at 1 here, so 3 is the first one past the end of a two-page document.
    EXPECT_EQ(test::failure_of([&] { add_outline_entry(plain, "Yok", 3); }),
              "Yer imi geçersiz bir sayfayı gösteriyor: 3");
}

TEST(OutlineEdit, RemovingAnEntryKeepsWhatWasNestedUnderIt) {
    struct Case {
        // A zero-based position in reading order, counting nested entries too: Uri 0, Uri alt 1,
        // Adli 2, Gorunum 3, Alt1 4, Alt2 5, Kapali 6, Gizli alt 7.
        int index;
        std::vector<OutlineEntry> left;  // levels and titles
        const char* shows_children;      // the entry the nested ones moved under, open
    };
    const Case cases[] = {
        // The first entry: its child takes its place, one level up.
        {0,
         {{1, "Uri alt"}, {1, "Adli"}, {1, "Gorunum"}, {2, "Alt1"}, {2, "Alt2"}, {1, "Kapali"}, {2, "Gizli alt"}},
         nullptr},
        // The children go under the entry before, as open as they were.
        {3,
         {{1, "Uri"}, {2, "Uri alt"}, {1, "Adli"}, {2, "Alt1"}, {2, "Alt2"}, {1, "Kapali"}, {2, "Gizli alt"}},
         "Adli"},
        // ... after the children that entry already has.
        {6,
         {{1, "Uri"}, {2, "Uri alt"}, {1, "Adli"}, {1, "Gorunum"}, {2, "Alt1"}, {2, "Alt2"}, {2, "Gizli alt"}},
         "Gorunum"},
        // A first child and a last child without children.
        {4,
         {{1, "Uri"}, {2, "Uri alt"}, {1, "Adli"}, {1, "Gorunum"}, {2, "Alt2"}, {1, "Kapali"}, {2, "Gizli alt"}},
         nullptr},
        {5,
         {{1, "Uri"}, {2, "Uri alt"}, {1, "Adli"}, {1, "Gorunum"}, {2, "Alt1"}, {1, "Kapali"}, {2, "Gizli alt"}},
         nullptr},
    };
    for (const Case& c : cases) {
        mu::Document doc = mu::Document::open_bytes(test::document_with_an_outline_of_every_kind());
        auto looks_left = looks(doc);
        // The title must be looked up before the removal, because afterwards the same index names
        // another entry.
        looks_left.erase(read_outline(doc)[static_cast<std::size_t>(c.index)].title);
        remove_outline_entry(doc, c.index);
        EXPECT_EQ(without_pages(read_outline(doc)), without_pages(c.left)) << c.index;
        EXPECT_EQ(looks(doc), looks_left) << c.index;
        // A title that is gone also gives false, as Kapali does for index 6 and Uri for index 0,
        // so these two checks hold in all five cases.
        EXPECT_FALSE(is_open(doc, "Kapali")) << c.index;
        EXPECT_FALSE(is_open(doc, "Uri")) << c.index;
        if (c.shows_children) {
            // For index 3, Adli starts without children and so with nothing to show; it has to end
            // with a positive Count once Alt1 and Alt2 move under it.
            EXPECT_TRUE(is_open(doc, c.shows_children)) << c.index;
        }
        expect_counts_agree(doc);
        EXPECT_EQ(read_outline(mu::Document::open_bytes(test::bytes_of(doc))), read_outline(doc)) << c.index;
    }
}

// Outlines as real producers write them: edits keep them consistent and readable after a save.
TEST(OutlineEdit, RealOutlinesStayConsistent) {
    for (const char* file : {"corpus/outlines/pdflatex-outline.pdf", "corpus/outlines/ppt-53p-bookmarks.pdf",
                             "corpus/outlines/mistitled-outlines.pdf", "fixtures-tr/lo-rapor.pdf"}) {
        mu::Document doc = mu::Document::open_file((test::shared_dir() / file).string());
        auto expected = read_outline(doc);
        ASSERT_FALSE(expected.empty()) << file;
        // Adding comes before removing, so the list has at least two entries and the new one
        // survives the removal of entry 0.
        add_outline_entry(doc, "Yeni", doc.page_count());
        expected.push_back({1, "Yeni", doc.page_count()});
        remove_outline_entry(doc, 0);
        expected.erase(expected.begin());
        // Removing the first entry can lift its children a level, so only the number of entries
        // and the last one are compared with the expected list.
        EXPECT_EQ(without_pages(read_outline(doc)).size(), expected.size()) << file;
        EXPECT_EQ(read_outline(doc).back(), expected.back()) << file;
        expect_counts_agree(doc);
        EXPECT_EQ(read_outline(mu::Document::open_bytes(test::bytes_of(doc))), read_outline(doc)) << file;
    }
}

TEST(OutlineEdit, AnEntryThatIsNotThereIsNotFound) {
    mu::Document doc = mu::Document::open_bytes(test::document_with_an_outline_of_every_kind());
    const auto before = read_outline(doc);
    // The crafted outline has eight entries, so 8 is the first index past the end, and -1 lies
    // just before the start.
    for (int index : {8, -1})
        EXPECT_EQ(test::failure_of([&] { remove_outline_entry(doc, index); }), "Yer imi bulunamadı.") << index;
    // A refused removal must leave the outline as it was.
    EXPECT_EQ(read_outline(doc), before);
    mu::Document plain = test::blank_document(1);
    EXPECT_EQ(test::failure_of([&] { remove_outline_entry(plain, 0); }), "Yer imi bulunamadı.");
}

}  // namespace
}  // namespace velumo::engine
