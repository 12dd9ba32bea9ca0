#pragma once
// Search: the tab's hit list, stepping through it, and the position label. A new query is
// searched off the window's thread (controller/background_search.h): the hits come in page by
// page, the first one is shown as soon as it is found, and the window goes on meanwhile.

#include <vector>

#include "commands/command.h"
#include "core/search_hit.h"

class QLabel;
class QLineEdit;

namespace velumo::app {

class SearchCommands : public Command {
public:
    // `edit` is the search field, `label` the position beside it ("3 / 12", "Sonuç yok").
    SearchCommands(const CommandContext& context, QLineEdit& edit, QLabel& label);

    void run_search(bool forward = true);
    // The search field was emptied: the hits go.
    void _search_cleared();
    // The search field and the position label show the current tab's own search.
    void show_tab_search();

private:
    void step(bool forward);
    void show_position();
    void refresh_pages_in_view();
    void hits_found(const void* owner, const std::vector<SearchHit>& hits);
    void search_ended(const void* owner, bool complete);

    // The tab whose new query was asked for backwards: it starts at the last hit, once all are in.
    const void* from_the_end_ = nullptr;
    QLineEdit& edit_;
    QLabel& label_;
};

}  // namespace velumo::app
