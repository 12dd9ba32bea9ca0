/*
 * Checks the state kept for one open document: the title shown for it and the view around it. The
 * title is worked out from the session's path and changed mark, while page, search hits, selection
 * and scroll position are plain fields that reset_view() puts back.
 */
#include <gtest/gtest.h>

#include "session/docstate.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

TEST(DocState, TitleFollowsDocumentPathAndChanges) {
    DocState state;
    EXPECT_TRUE(state.is_empty());
    EXPECT_EQ(state.title(), "Boş");

    state.session.adopt(test::blank_document(1), std::nullopt, "");
    EXPECT_FALSE(state.is_empty());
    EXPECT_EQ(state.title(), "Adsız");
    // The operation alters nothing, yet the title gets its mark, since going through mutate is
    // what counts as a change.
    state.session.mutate([](mu::Document&) {});
    EXPECT_EQ(state.title(), "Adsız •");

    state.session.adopt(test::blank_document(1), std::string("/belgeler/rapor.pdf"), "");
    EXPECT_EQ(state.title(), "rapor.pdf");
    state.session.mutate([](mu::Document&) {});
    state.session.set_dirty(false);  // saved
    // Undoing after a save moves the document away from what is on disk, so the mark has to
    // return.
    state.session.undo();
    EXPECT_EQ(state.title(), "rapor.pdf •");
}

TEST(DocState, ResetViewClearsTheViewButKeepsTheZoom) {
    DocState state;
    // Each field gets a value other than its initial one, so a field that the reset forgets shows
    // up below.
    state.page_index = 4;
    state.zoom = 2.5;
    state.hits = {{1, {0, 0, 10, 10}}};
    state.hit_index = 0;
    state.query = "istanbul";
    state.selection = Selection{"annot", 12, 1, "", false};
    state.line_edit = LineEdit{{}, 3};
    state.scroll_x = 40;
    state.scroll_y = 900;

    state.reset_view();

    EXPECT_EQ(state.page_index, 0);
    EXPECT_DOUBLE_EQ(state.zoom, 2.5);
    EXPECT_TRUE(state.hits.empty());
    EXPECT_EQ(state.hit_index, -1);
    EXPECT_EQ(state.query, "");
    EXPECT_FALSE(state.selection);
    EXPECT_FALSE(state.line_edit);
    EXPECT_EQ(state.scroll_x, 0);
    EXPECT_EQ(state.scroll_y, 0);
}

TEST(DocState, FreshStateHasTheInitialValues) {
    DocState state;
    EXPECT_DOUBLE_EQ(state.zoom, 1.15);
    EXPECT_EQ(state.hit_index, -1);
    EXPECT_EQ(state.page_index, 0);
}

}  // namespace
}  // namespace velumo
