/*
 * Sets up the controller, the widgets and the command objects in that order, then connects them so
 * that a request from one command becomes a call on the object that handles it. Document changes
 * come back from the controller into refresh_view(), which redraws the page, thumbnails and
 * bookmarks, clears the selection and ends with update_chrome() and the tab bar. Close, key and
 * drop events go to the file and view commands through the barrier. The widget pointers must be
 * set before the commands are made, and the connections must be cut before the commands are
 * destroyed.
 */
#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>

#include <cmath>

#include "commands/bookmark_commands.h"
#include "commands/compare_commands.h"
#include "commands/compress_commands.h"
#include "commands/export_commands.h"
#include "commands/file_commands.h"
#include "commands/help_commands.h"
#include "commands/mode_commands.h"
#include "commands/ocr_commands.h"
#include "commands/page_commands.h"
#include "commands/privacy_commands.h"
#include "commands/protection_commands.h"
#include "commands/render_commands.h"
#include "commands/search_commands.h"
#include "commands/share_commands.h"
#include "commands/signature_commands.h"
#include "commands/speech_commands.h"
#include "commands/stamping_commands.h"
#include "commands/tab_commands.h"
#include "commands/update_commands.h"
#include "commands/view_commands.h"
#include "common/barrier.h"
#include "controller/document_controller.h"
#include "controller/operations/protection_operations.h"
#include "core/brand.h"
#include "permission_strip.h"
#include "signature_strip.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"
#include "window_size.h"

namespace velumo::app {

namespace {

// view_rotation is stored as a number; anything else counts as 0, and it is kept in 0-359.
int stored_rotation(const QSettings& settings) {
    bool ok = false;
    // toInt() sets ok to false for text that is not a number. The remainder of a negative value is
    // negative in C++, hence the second step: -90 % 360 is -90, adding 360 gives 270, and 270 %
    // 360 stays 270. A stored 450 becomes 90.
    int value = settings.value("view_rotation", 0).toInt(&ok);
    return ok ? ((value % 360) + 360) % 360 : 0;
}

QString percent(double zoom) { return QString::number(static_cast<long long>(std::nearbyint(zoom * 100))) + "%"; }

}  // namespace

MainWindow::MainWindow() : controller_(std::make_unique<DocumentController>(this)) {
    // The settings are read before _build(), whose menu entries take their checked states from
    // view_, and before _make_commands(), which passes view_ to the render and view commands. The
    // second argument of value() applies when nothing is stored yet.
    QSettings settings;
    view_.dark_ui = settings.value("dark_ui", false).toBool();
    view_.page_invert = settings.value("page_invert", false).toBool();
    view_.facing_pages = settings.value("facing_pages", false).toBool();
    view_.continuous_scroll = settings.value("continuous_scroll", true).toBool();
    view_.cover_page = settings.value("cover_page", false).toBool();
    view_.show_gutter = settings.value("show_gutter", true).toBool();
    view_.view_rotation = stored_rotation(settings);

    setAcceptDrops(true);
    const QSize available = screen()->availableGeometry().size();
    resize(first_window_size(available));
    setMinimumSize(minimum_window_size(available));
    // The widgets come first because _make_commands() dereferences their pointers. The handlers
    // connected in _build() use the command pointers, which are still null at that time, so
    // nothing in between may trigger one.
    _build();
    _make_commands();
    for (Command* command : _commands())
        _wire(*command);
    files_->rebuild_recent();
    // Clears the search position and the _thumb_ready record at once on an edit. Drawing again is
    // left to refresh_view(), which hangs on the changed signal.
    connect(controller_.get(), &DocumentController::edited, this, [this] {
        search_label->clear();
        render_->_thumb_ready.clear();
    });
    connect(controller_.get(), &DocumentController::changed, this, &MainWindow::refresh_view);
    connect(controller_.get(), &DocumentController::status, this, &MainWindow::show_status);
    // These steps come after the wiring, so a signal that a command emits during them already has
    // its receiver.
    views_->apply_appearance();
    modes_->set_mode("select");
    refresh_view(true);
    tabs_->_sync_doc_tabs();
}

// Nothing may reach the command classes once they start to go: an inline edit commits on its way
// out, and the widgets outlive this destructor's body.
MainWindow::~MainWindow() {
    // Done before the connections are cut and while the commands still exist, so a line_cancelled
    // signal from here finds a living receiver.
    viewer->cancel_line_edit();
    // The Qt base classes delete the child widgets after the unique_ptr members are gone. A signal
    // from a widget being deleted would otherwise run a handler that uses a destroyed command.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Members are destroyed in reverse order of declaration, so a command that emits while others
    // go could otherwise reach one that is already destroyed.
    for (Command* command : _commands())
        command->disconnect(this);
    controller_->disconnect(this);
}

// statusBar() creates the bar on its first call and returns the same one afterwards, so the
// commands write to the bar that _build() stored in status.
CommandContext MainWindow::_command_context() { return {*controller_, *this, *statusBar()}; }

// Each command class gets the widgets it drives and, where it needs an answer, the command that
// gives it; everything else it asks for through its signals (_wire).
void MainWindow::_make_commands() {
    const CommandContext context = _command_context();
    signatures_ = std::make_unique<SignatureCommands>(context);
    protection_ = std::make_unique<ProtectionCommands>(context);
    // The tab and file commands need each other. The lambda looks up files_ only when it is
    // called, so files_ can be made on the next line from *tabs_; until then the lambda must not
    // be called.
    tabs_ = std::make_unique<TabCommands>(context, *doc_tabs, *viewer, [this] { return files_->confirm_discard(); });
    files_ = std::make_unique<FileCommands>(context, *tabs_, *viewer, *recent_menu);
    render_ = std::make_unique<RenderCommands>(context, *viewer, *thumbs, view_);
    bookmark_commands_ = std::make_unique<BookmarkCommands>(context, *bookmarks);
    pages_ = std::make_unique<PageCommands>(context, *thumbs);
    // The panel refers to the widgets of the selection box, so _build_side_panel() has to have set
    // these pointers.
    const SelectionPanel selection{.box = *form_box,
                                   .name = *form_name,
                                   .value = *form_value,
                                   .check = *form_check,
                                   .choice = *form_choice,
                                   .list = *form_list,
                                   .apply = *form_apply};
    modes_ = std::make_unique<ModeCommands>(context,
                                            ModeParts{.viewer = *viewer,
                                                      .thumbs = *thumbs,
                                                      .help = *help_label,
                                                      .selection = selection,
                                                      .buttons = mode_buttons_},
                                            *signatures_);
    const ViewParts view_parts{.viewer = *viewer,
                               .zoom_label = *zoom_label,
                               .single_page = *single_page_action,
                               .facing = *facing_action,
                               .cover = *cover_action,
                               .continuous = *continuous_action,
                               .gutter = *gutter_action,
                               .dark_ui = *dark_ui_action,
                               .page_invert = *page_invert_action,
                               .auto_scroll = *auto_scroll_action,
                               .thumb_wrap = *thumb_wrap,
                               .show_thumbs = *show_thumbs_action,
                               .side_panel = *side_panel,
                               .show_side = *show_side_action,
                               .quick_bar_host = *quick_bar_host,
                               .navigation_bar = *navigation_bar,
                               .show_toolbar = *show_toolbar_action,
                               .doc_tabs = *doc_tabs,
                               .show_tabs = *show_tabs_action};
    views_ = std::make_unique<ViewCommands>(context, view_parts, view_);
    search_ = std::make_unique<SearchCommands>(context, *search_edit, *search_label);
    speech_ = std::make_unique<SpeechCommands>(context);
    help_ = std::make_unique<HelpCommands>(context);
    stamping_ = std::make_unique<StampingCommands>(context);
    compression_ = std::make_unique<CompressCommands>(context);
    privacy_ = std::make_unique<PrivacyCommands>(context);
    ocr_ = std::make_unique<OcrCommands>(context);
    compare_ = std::make_unique<CompareCommands>(context);
    // Needs protection_, which was made near the top for this reason; moving that line below this
    // one would dereference a null pointer here.
    exports_ = std::make_unique<ExportCommands>(context, *protection_);
    sharing_ = std::make_unique<ShareCommands>(context);
    updates_ = std::make_unique<UpdateCommands>(context);
}

// The constructor wires and the destructor disconnects exactly the commands listed here. A new
// command class left out would still compile, but its signals would reach nobody.
std::vector<Command*> MainWindow::_commands() const {
    return {
        signatures_.get(), protection_.get(),  tabs_.get(),    files_.get(),  render_.get(),  bookmark_commands_.get(),
        pages_.get(),      modes_.get(),       views_.get(),   search_.get(), speech_.get(),  help_.get(),
        stamping_.get(),   compression_.get(), privacy_.get(), ocr_.get(),    compare_.get(), exports_.get(),
        sharing_.get(),    updates_.get()};
}

// What a command asks of the rest of the window, each through the barrier as a menu entry is.
void MainWindow::_wire(Command& command) {
    // The window is the receiver of these connections, which is what lets
    // command->disconnect(this) in the destructor remove them. The command is captured by
    // reference for this call only; the slots capture the window alone.
    auto on = [this, &command](auto signal, auto slot) { connect(&command, signal, this, guarded(this, slot)); };
    on(&Command::page_wanted, [this](int index) { render_->go_page(index); });
    on(&Command::page_top_wanted, [this](int index) { render_->show_page_top(index); });
    on(&Command::redraw_wanted, [this] { render_->render_page(); });
    on(&Command::pages_in_view_stale, [this] { render_->_fill_visible_page_pixmaps(viewer->visible_page_indexes()); });
    on(&Command::view_stale, [this] { refresh_view(true); });
    // The caches are emptied first; otherwise the page and the thumbnails could be served from the
    // pictures just reported as stale.
    on(&Command::pictures_stale, [this] {
        render_->_clear_render_caches();
        render_->render_page();
        render_->_ensure_visible_thumbs();
    });
    // The caches were filled for the tab that was current before, so they are emptied before the
    // full refresh draws the new one.
    on(&Command::tab_changed, [this] {
        render_->_clear_render_caches();
        refresh_view(true);
        search_->show_tab_search();
    });
    on(&Command::chrome_stale, [this] { update_chrome(); });
    on(&Command::title_stale, [this] { update_title(); });
    on(&Command::tabs_stale, [this] { tabs_->_sync_doc_tabs(); });
    on(&Command::selection_stale, [this] { modes_->clear_selection(); });
    on(&Command::mode_wanted, [this](const QString& mode) { modes_->set_mode(mode); });
    on(&Command::save_wanted, [this] { files_->save(); });
    on(&Command::width_fit_wanted, [this] { views_->fit_width(); });
    on(&Command::merge_wanted, [this](const QStringList& paths) { pages_->_merge_paths(paths, -1); });
}

void MainWindow::open_external_target(const QString& value) { files_->open_external_target(value); }

void MainWindow::check_updates(bool quiet) { updates_->check_updates(quiet); }

void MainWindow::refresh_view(bool structural) {
    TabView& tab = controller_->view();
    if (!controller_->has_pages()) {
        // The index is set directly here, because clamping would not work without pages: count - 1
        // would be -1, and std::clamp() requires an upper bound that is not below the lower one.
        tab.page_index = 0;
        viewer->show_empty();
        thumbs->clear();
        bookmarks->clear();
        render_->_thumb_ready.clear();
        modes_->clear_selection();
        update_chrome();
        tabs_->_sync_doc_tabs();
        return;
    }
    const int count = controller_->page_count();
    // The index can lie past the end after pages were removed: index 4 in a document that now has
    // 4 pages becomes 3. This comes before the drawing, which relies on a valid index.
    tab.page_index = std::clamp(tab.page_index, 0, count - 1);
    render_->render_page();
    // A different count means that the rows no longer stand for the same pages, so the list is
    // rebuilt even when the caller did not ask for it. Otherwise only the current page's thumbnail
    // is renewed, which is cheaper for an edit within one page.
    if (structural || thumbs->count() != count) {
        render_->refresh_thumbs();
    } else {
        render_->refresh_one_thumb(tab.page_index);
        render_->_ensure_visible_thumbs();
    }
    bookmark_commands_->refresh_bookmarks();
    modes_->clear_selection();
    update_chrome();
    tabs_->_sync_doc_tabs();
}

void MainWindow::update_chrome() {
    const bool present = controller_->has_pages();
    // QWidget and QAction each have their own setEnabled() and share only QObject as a base, so
    // the lists hold QObject pointers and the type is found here. Objects of another type are
    // passed over.
    auto enable = [](const QList<QObject*>& objects, bool on) {
        for (QObject* object : objects) {
            if (auto* widget = qobject_cast<QWidget*>(object))
                widget->setEnabled(on);
            else if (auto* action = qobject_cast<QAction*>(object))
                action->setEnabled(on);
        }
    };
    // The order of the two passes matters, because the lists overlap. This one enables the editing
    // surfaces along with the rest, and the second switches them off again where changes are
    // forbidden. The other way round, they would end up enabled.
    enable(doc_widgets, present);
    // A document whose owner restricts changes is read-only until the owner password is given.
    const OwnerRights rights = owner_rights(*controller_);
    enable(edit_widgets, present && rights.change);
    permission_strip->setVisible(present && rights.restricted());
    // An editing mode can still be active when the current document forbids changes, for example
    // after a change of tab, so the mode falls back to select. The two modes exempt here are the
    // same two that _mode_button() leaves out of edit_widgets.
    if (present && !rights.change && modes_->mode != "select" && modes_->mode != "hand")
        modes_->set_mode("select");
    update_title();
    signature_strip->show_report(controller_->signature_report());
    if (!present) {
        info_label->setText("Belge açık değil.");
        page_spin->setEnabled(false);
        page_total->setText("/ 0");
        return;
    }
    const int count = controller_->page_count();
    const int page = controller_->view().page_index;
    page_spin->setEnabled(true);
    {
        // Both calls below can change the value, and each valueChanged would call go_page() in the
        // middle of a refresh, so the signals are blocked. The maximum goes first because
        // setValue() is limited to the range: with an old maximum of 3, page 10 would show as 3.
        QSignalBlocker block(page_spin);
        page_spin->setMaximum(count);
        page_spin->setValue(page + 1);
    }
    zoom_label->setText(percent(controller_->view().zoom));
    const PageSize size = controller_->page_size(page);
    // A point is 1/72 inch and an inch is 25.4 mm: a width of 595 points is 209.9 mm and shows as
    // 210.
    auto mm = [](double points) { return QString::number(static_cast<long long>(std::nearbyint(points / 72 * 25.4))); };
    QStringList lines{controller_->file_name(), QString("Sayfa %1 / %2").arg(page + 1).arg(count),
                      mm(size.width) + " × " + mm(size.height) + " mm"};
    // The protection and undo notes are added only when they have text, so the joined label gets
    // no blank lines.
    if (const QString note = protection_note(*controller_); !note.isEmpty())
        lines << note;
    if (!controller_->undo_note().isEmpty())
        lines << controller_->undo_note();
    info_label->setText(lines.join("\n"));
    page_total->setText(QString("/ %1").arg(count));
}

void MainWindow::update_title() {
    const QString product = QString("%1 %2").arg(brand::APP_NAME, brand::VERSION);
    if (!controller_->has_document()) {
        setWindowTitle(product);
        return;
    }
    // The bullet stands behind the file name while there are unsaved changes, as in "a.pdf •"
    // followed by the dash and the product.
    setWindowTitle(controller_->file_name() + (controller_->dirty() ? " •" : "") + " — " + product);
}

void MainWindow::undo() { controller_->undo(); }
void MainWindow::redo() { controller_->redo(); }

void MainWindow::show_fitted() {
    if (opens_maximized(screen()->availableGeometry().size()))
        showMaximized();
    else
        show();
}

void MainWindow::show_status(const QString& text, int ms) { status->showMessage(text, ms); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ignored in advance, so the window stays open unless close_event() accepts the event. An
    // exception stopped by the barrier therefore leaves the window open too.
    event->ignore();
    barrier(this, [&] { files_->close_event(event); });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Stays false when key_press() throws, so the key then goes on to the base class like one that
    // was not handled.
    bool handled = false;
    barrier(this, [&] { handled = views_->key_press(event); });
    if (!handled)
        QMainWindow::keyPressEvent(event);
}

// Arrives only because the constructor calls setAcceptDrops(true). Qt delivers the later drop only
// if the drag was accepted, which is left to drag_enter().
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    barrier(this, [&] { files_->drag_enter(event); });
}

void MainWindow::dropEvent(QDropEvent* event) {
    barrier(this, [&] { files_->drop(event); });
}

}  // namespace velumo::app
