#pragma once
// The state of one document tab: its session and its view (page, zoom, search, selection, the
// paragraph being edited in place, scroll position).

#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "paragraph_record.h"
#include "session.h"

namespace velumo {

struct SearchHit {
    int page = 0;  // from 0
    Rect rect;     // page space
    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// The selected object: kind "widget" (a form field) or "annot", its object number and page.
struct Selection {
    std::string kind;
    int xref = 0;
    int page = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
};

// The paragraph open in the inline editor, with the page it was found on.
struct LineEdit {
    ParagraphRecord paragraph;
    int page = 0;
};

struct DocState {
    Session session;
    int page_index = 0;
    double zoom = 1.15;
    std::vector<SearchHit> hits;
    int hit_index = -1;
    std::string query;
    std::optional<Selection> selection;
    std::optional<LineEdit> line_edit;
    int scroll_x = 0;
    int scroll_y = 0;

    // "Boş" without a document; else the file name (or "Adsız"), with " •" while changed.
    std::string title() const;
    bool is_empty() const { return !session.has_document(); }
    // Back to the first page with no search, selection, edit or scroll; the zoom stays.
    void reset_view();
};

}  // namespace velumo
