#pragma once
// The state of one document tab: its session and its view (tab_view.h).

#include <string>

#include "session.h"
#include "tab_view.h"

namespace velumo {

// One document tab: its session and its view.
struct DocState : TabView {
    Session session;
    // The document's file is encrypted, as it was opened or last saved.
    bool file_encrypted = false;

    // "Boş" without a document; else the file name (or "Adsız"), with " •" while changed.
    std::string title() const;
    bool is_empty() const { return !session.has_document(); }
    // Back to the first page with no search, selection, edit or scroll; the zoom stays.
    void reset_view();
};

}  // namespace velumo
