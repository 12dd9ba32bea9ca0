/*
 * Keeps the controller's tab list, the tab bar and the viewer's scroll bars in step. A switch
 * commits the open line edit and saves the scroll position of the tab being left, then changes the
 * document index, then emits tab_changed and restores the shown tab's position. _switching_tab
 * silences the bar's notification while the program itself changes tabs.
 */
#include "tab_commands.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabBar>

#include "viewer/viewer.h"

namespace velumo::app {

void TabCommands::_sync_doc_tabs() {
    QTabBar* bar = &bar_;
    // Removing, adding or selecting a tab makes the bar report a new index; without the flag,
    // _doc_tab_changed would take that for the user's switch.
    QScopedValueRollback switching(_switching_tab, true);
    const int count = controller().doc_count();
    while (bar->count() > count)
        bar->removeTab(bar->count() - 1);
    for (int i = 0; i < count; ++i) {
        if (i < bar->count())
            bar->setTabText(i, controller().tab_title(i));
        else
            bar->addTab(controller().tab_title(i));
    }
    bar->setCurrentIndex(controller().doc_index());
}

// Writes into the current tab's view, so it has to run before the document index changes.
void TabCommands::_save_tab_scroll() {
    TabView& tab = controller().view();
    tab.scroll_x = viewer_.horizontalScrollBar()->value();
    tab.scroll_y = viewer_.verticalScrollBar()->value();
}

void TabCommands::_restore_tab_scroll() {
    viewer_.horizontalScrollBar()->setValue(controller().view().scroll_x);
    viewer_.verticalScrollBar()->setValue(controller().view().scroll_y);
}

void TabCommands::_doc_tab_changed(int index) {
    if (_switching_tab || index < 0 || index >= controller().doc_count())
        return;
    _show_tab(index);
}

void TabCommands::_show_tab(int index) {
    viewer_.commit_line_edit();
    _save_tab_scroll();
    controller().set_doc_index(index);
    _show_current_tab();
}

void TabCommands::_show_current_tab() {
    // Goes before the restore: a scroll bar clamps a value to its range, so the range must already
    // be this tab's.
    emit tab_changed();
    _restore_tab_scroll();
}

void TabCommands::_doc_tab_moved(int from, int to) {
    if (from == to || from < 0 || from >= controller().doc_count())
        return;
    controller().move_tab(from, to);
    // The bar has already moved the tab: dragging the shown tab 0 to 2 leaves its current index at
    // 2.
    controller().set_doc_index(bar_.currentIndex());
}

void TabCommands::new_tab() {
    viewer_.commit_line_edit();
    _save_tab_scroll();
    controller().add_tab();
    _show_current_tab();
}

void TabCommands::close_current_tab() { _close_doc_tab(controller().doc_index()); }

void TabCommands::_close_doc_tab(int index) {
    if (index < 0 || index >= controller().doc_count())
        return;
    _save_tab_scroll();
    // Settling may show another tab; a refusal goes back to this one.
    const int previous = controller().doc_index();
    if (!_settle_tab(index)) {
        _show_tab(previous);
        return;
    }
    controller().remove_tab(index);
    _show_current_tab();
}

bool TabCommands::_settle_tab(int index) {
    if (!controller().tab_is_dirty(index))
        return true;
    // The question names the document; the window shows it while asking.
    if (index != controller().doc_index())
        _show_tab(index);
    return confirm_discard_();
}

void TabCommands::_make_current_tab_for_new_document() {
    if (controller().tab_is_empty(controller().doc_index()))
        return;
    _save_tab_scroll();
    controller().add_tab();
}

void TabCommands::_switch_quietly(int index) {
    QScopedValueRollback switching(_switching_tab, true);
    _show_tab(index);
}

}  // namespace velumo::app
