#pragma once
// Document tabs: the tab bar mirrors the controller's tab list; each tab keeps its own scroll
// position; new, switched, moved and closed tabs.

#include <functional>

#include "commands/command.h"

class QTabBar;

namespace velumo::viewer {
class Viewer;
}

namespace velumo::app {

class TabCommands : public Command {
public:
    // `bar` is the tab bar, `viewer` the view whose scroll position each tab keeps;
    // `confirm_discard` settles the current tab's unsaved changes (true: the caller may go on).
    TabCommands(const CommandContext& context, QTabBar& bar, viewer::Viewer& viewer,
                std::function<bool()> confirm_discard)
        : Command(context), bar_(bar), viewer_(viewer), confirm_discard_(std::move(confirm_discard)) {}

    void new_tab();
    void close_current_tab();

    // the tab bar's notifications
    void _doc_tab_changed(int index);
    void _doc_tab_moved(int from, int to);
    void _close_doc_tab(int index);

    // Makes the tab bar mirror the tab list.
    void _sync_doc_tabs();
    void _save_tab_scroll();
    void _restore_tab_scroll();
    // The tab a newly opened or created document goes into: the current one when it is empty,
    // otherwise a new one at the end.
    void _make_current_tab_for_new_document();
    // Makes `index` current without the tab bar's notification doing it again.
    void _switch_quietly(int index);
    // Shows tab `index`: the tab being left keeps its scroll position, the shown one gets its own.
    void _show_tab(int index);
    // Shows the current tab afresh at its own scroll position (a new tab's is the top).
    void _show_current_tab();
    // Settles tab `index`'s unsaved changes, showing that tab while asking; true means go on.
    bool _settle_tab(int index);

    bool _switching_tab = false;  // the program itself is changing the tab bar

private:
    QTabBar& bar_;
    viewer::Viewer& viewer_;
    std::function<bool()> confirm_discard_;
};

}  // namespace velumo::app
