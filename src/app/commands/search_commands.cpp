/*
 * Starts a background search for a new query and collects its hits in the tab that owns the
 * search, which need not be the current one. Asking again for the same query steps through the
 * hits found so far. Results for a tab in the background are stored silently, and show_tab_search
 * rebuilds the field and label from the tab's state. A hit_index of -1 means that no hit has been
 * shown yet.
 */
#include "search_commands.h"

#include <QLabel>
#include <QLineEdit>

#include "controller/background_search.h"

namespace velumo::app {

SearchCommands::SearchCommands(const CommandContext& context, QLineEdit& edit, QLabel& label)
    : Command(context), edit_(edit), label_(label) {
    BackgroundSearch& search = controller().search();
    // The owner is read when the signal arrives, so each batch is credited to the tab the search
    // belongs to at that moment.
    connect(&search, &BackgroundSearch::found, this,
            guarded([this, &search](const std::vector<SearchHit>& hits) { hits_found(search.owner(), hits); }));
    connect(&search, &BackgroundSearch::ended, this,
            guarded([this, &search](bool complete) { search_ended(search.owner(), complete); }));
}

void SearchCommands::run_search(bool forward) {
    if (!require_doc())
        return;
    const QString query = edit_.text().trimmed();
    if (query.isEmpty())
        return;
    TabView& tab = controller().view();
    // The query is stored before the search starts, so a repeated request with the same text steps
    // through the hits instead of starting over.
    if (query.toStdString() != tab.query) {
        tab.query = query.toStdString();
        tab.hits.clear();
        tab.hit_index = -1;
        from_the_end_ = forward ? nullptr : &tab;
        label_.setText("Aranıyor…");
        refresh_pages_in_view();  // the overlays of an earlier query go
        controller().search().start(controller(), query);
        return;
    }
    if (tab.hits.empty()) {
        // Still searching, or nothing was found: the label says which.
        if (!controller().is_current(controller().search().owner()))
            label_.setText("Sonuç yok");
        return;
    }
    step(forward);
}

void SearchCommands::step(bool forward) {
    TabView& tab = controller().view();
    // Callers must make sure there is at least one hit, since n is a divisor. From -1, forward
    // gives 0 and backward gives n - 1; with 12 hits, forward from 11 wraps to 0 and backward from
    // 0 to 11.
    const int n = static_cast<int>(tab.hits.size());
    if (forward)
        tab.hit_index = (tab.hit_index + 1) % n;
    else
        tab.hit_index = tab.hit_index < 0 ? n - 1 : (tab.hit_index - 1 + n) % n;
    show_position();
    emit page_wanted(tab.hits[static_cast<std::size_t>(tab.hit_index)].page);
}

void SearchCommands::show_position() {
    const TabView& tab = controller().view();
    label_.setText(QString("%1 / %2").arg(tab.hit_index + 1).arg(tab.hits.size()));
}

void SearchCommands::hits_found(const void* owner, const std::vector<SearchHit>& hits) {
    TabView* tab = controller().view_of(owner);
    if (!tab)
        return;
    tab->hits.insert(tab->hits.end(), hits.begin(), hits.end());
    if (!controller().is_current(owner))
        return;
    // A backward search waits for search_ended, because the last hit is unknown until then. A
    // forward one steps from -1 to 0 on its first batch, and later batches just raise the total in
    // the label.
    if (tab->hit_index < 0 && from_the_end_ != owner) {
        step(true);  // the first hit, as soon as it is found
        return;
    }
    if (tab->hit_index >= 0)
        show_position();
    refresh_pages_in_view();  // they show the new hits too
}

void SearchCommands::refresh_pages_in_view() { emit pages_in_view_stale(); }

void SearchCommands::search_ended(const void* owner, bool complete) {
    TabView* tab = controller().view_of(owner);
    // Cleared before the early returns, so the mark does not outlive its search even when the tab
    // is gone or the search was stopped.
    const bool backwards = std::exchange(from_the_end_, nullptr) == owner;
    if (!tab)
        return;
    if (!complete) {
        // Stopped before the end: the query is searched afresh when asked for again.
        tab->query.clear();
        return;
    }
    if (!controller().is_current(owner))
        return;
    if (tab->hits.empty()) {
        label_.setText("Sonuç yok");
        refresh_pages_in_view();
    } else if (backwards) {
        step(false);
    }
}

void SearchCommands::show_tab_search() {
    const TabView& tab = controller().view();
    {
        // Filling the field by program must not pass for typing, which could set off
        // _search_cleared for the tab just shown.
        QSignalBlocker block(edit_);
        edit_.setText(QString::fromStdString(tab.query));
    }
    if (tab.query.empty())
        label_.clear();
    else if (tab.hit_index >= 0)
        show_position();
    else if (controller().is_current(controller().search().owner()))
        label_.setText("Aranıyor…");
    else if (tab.hits.empty())
        label_.setText("Sonuç yok");
    else
        label_.clear();
}

void SearchCommands::_search_cleared() {
    TabView& tab = controller().view();
    if (!edit_.text().trimmed().isEmpty())
        return;
    // A running search is stopped even if it has no hits yet; one that belongs to another tab goes
    // on.
    if (controller().is_current(controller().search().owner())) {
        controller().search().stop();
        label_.clear();
    }
    if (tab.hits.empty())
        return;
    tab.hits.clear();
    tab.hit_index = -1;
    tab.query.clear();
    label_.clear();
    emit redraw_wanted();
}

}  // namespace velumo::app
