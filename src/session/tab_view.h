#pragma once
// The view of one document tab: page, zoom, search, selection, the paragraph being edited in
// place, scroll position. Plain values, apart from the tab's document (docstate.h), so that the
// window can hold them without seeing the document.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/paragraph_record.h"
#include "core/search_hit.h"

namespace velumo {

// The selected object: kind "widget" (a form field) or "annot", its object number and page; for a
// field, its kind ("checkbox", "radio", "list"...) and whether it takes several values.
struct Selection {
    std::string kind;
    int xref = 0;
    int page = 0;
    std::string field_kind;
    bool multi_select = false;
    friend bool operator==(const Selection&, const Selection&) = default;
};

// The paragraph open in the inline editor, with the page it was found on.
struct LineEdit {
    ParagraphRecord paragraph;
    int page = 0;
};

struct TabView {
    int page_index = 0;
    double zoom = 1.15;
    std::vector<SearchHit> hits;
    int hit_index = -1;
    std::string query;
    std::optional<Selection> selection;
    std::optional<LineEdit> line_edit;
    int scroll_x = 0;
    int scroll_y = 0;
    // The scroll position a navigation left the view at. While the view stays there, the current
    // page is the one navigated to, even when another page fills more of the view (the last
    // pages of a document cannot scroll to the top).
    std::optional<std::pair<int, int>> navigated_scroll;
};

}  // namespace velumo
