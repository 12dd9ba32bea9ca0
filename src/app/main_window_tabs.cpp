// Document tabs: the tab bar mirrors the tab list; each tab keeps its own scroll position.

#include <QScrollBar>
#include <QTabBar>

#include "main_window.h"
#include "viewer/viewer.h"

namespace velumo::app {

// Brings the tab bar in line with _docs by position: surplus tabs go, existing ones are renamed
// and missing ones are added.
void MainWindow::_sync_doc_tabs() {
    if (!doc_tabs)
        return;
    // Adding, removing and selecting tabs can signal a change of tab; while this flag is set,
    // _doc_tab_changed ignores it.
    _switching_tab = true;
    while (doc_tabs->count() > static_cast<int>(_docs.size()))
        doc_tabs->removeTab(doc_tabs->count() - 1);
    for (std::size_t i = 0; i < _docs.size(); ++i) {
        const QString title = QString::fromStdString(_docs[i]->title());
        if (static_cast<int>(i) < doc_tabs->count())
            doc_tabs->setTabText(static_cast<int>(i), title);
        else
            doc_tabs->addTab(title);
    }
    doc_tabs->setCurrentIndex(_doc_index);
    _switching_tab = false;
}

// Call this while _doc_index still names the tab being left, or the position is stored with the
// wrong document.
void MainWindow::_save_tab_scroll() {
    current_doc().scroll_x = viewer->horizontalScrollBar()->value();
    current_doc().scroll_y = viewer->verticalScrollBar()->value();
}

void MainWindow::_restore_tab_scroll() {
    viewer->horizontalScrollBar()->setValue(current_doc().scroll_x);
    viewer->verticalScrollBar()->setValue(current_doc().scroll_y);
}

void MainWindow::_commit_open_line_edit() { viewer->commit_line_edit(); }

void MainWindow::_doc_tab_changed(int index) {
    if (_switching_tab || index < 0 || index >= static_cast<int>(_docs.size()))
        return;
    // The edit and the scroll position belong to the old tab, so both are settled before the index
    // changes.
    _commit_open_line_edit();
    _save_tab_scroll();
    _doc_index = index;
    _clear_render_caches();
    refresh_view(true);
    // Scroll bars clamp values to their range, so the position is restored only after the new
    // tab's pages are laid out.
    _restore_tab_scroll();
}

void MainWindow::_doc_tab_moved(int from, int to) {
    if (from == to || from < 0 || from >= static_cast<int>(_docs.size()))
        return;
    // Follows a move the bar has already made. Taking A out of A, B, C and inserting it at 2 gives
    // B, C, A, because the target counts positions after the removal.
    auto moved = std::move(_docs[static_cast<std::size_t>(from)]);
    _docs.erase(_docs.begin() + from);
    _docs.insert(_docs.begin() + std::clamp(to, 0, static_cast<int>(_docs.size())), std::move(moved));
    _doc_index = doc_tabs->currentIndex();
}

void MainWindow::new_tab() {
    _commit_open_line_edit();
    _save_tab_scroll();
    _docs.push_back(std::make_unique<DocState>());
    _doc_index = static_cast<int>(_docs.size()) - 1;
    _clear_render_caches();
    refresh_view(true);
}

void MainWindow::close_current_tab() { _close_doc_tab(_doc_index); }

void MainWindow::_close_doc_tab(int index) {
    if (index < 0 || index >= static_cast<int>(_docs.size()))
        return;
    const int previous = _doc_index;
    // The tab being closed becomes current so that confirm_discard asks about its document. If the
    // user declines, the earlier index comes back.
    _doc_index = index;
    if (!confirm_discard()) {
        _doc_index = previous;
        _sync_doc_tabs();
        return;
    }
    _docs[static_cast<std::size_t>(index)]->session.close();
    _docs.erase(_docs.begin() + index);
    // The list must never be empty, since there has to be a current tab; closing the last one
    // leaves a fresh empty tab.
    if (_docs.empty())
        _docs.push_back(std::make_unique<DocState>());
    // The tab that moves into the gap becomes current, or the new last one: closing index 2 of
    // three selects 1.
    _doc_index = std::min(index, static_cast<int>(_docs.size()) - 1);
    _clear_render_caches();
    refresh_view(true);
}

// The tab a newly opened or created document goes into: the current one when it is empty,
// otherwise a new one at the end.
void MainWindow::_make_current_tab_for_new_document() {
    if (current_doc().is_empty())
        return;
    // Saved before the index moves. The view is not refreshed here, so showing the new document is
    // left to the caller.
    _save_tab_scroll();
    _docs.push_back(std::make_unique<DocState>());
    _doc_index = static_cast<int>(_docs.size()) - 1;
}

}  // namespace velumo::app
