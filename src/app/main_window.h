#pragma once
// The main window: builds the widgets and command surfaces (main_window_build.cpp), wires them to
// the command classes of src/app/commands/ through the exception barrier, and keeps the chrome
// (view, thumbnails, bookmarks, enabled states, title, tab bar) in step with the current tab.
// Documents are reached only through the document controller; nothing here sees MuPDF.

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QMap>

#include <functional>
#include <memory>
#include <vector>

#include "view_settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace velumo::viewer {
class Viewer;
}

namespace velumo::app {

class Command;
struct CommandContext;
class DocumentController;
class PermissionStrip;
class SignatureStrip;
class ThumbnailList;
class BookmarkCommands;
class FileCommands;
class HelpCommands;
class ModeCommands;
class PageCommands;
class RenderCommands;
class SearchCommands;
class SpeechCommands;
class TabCommands;
class ViewCommands;
class CompareCommands;
class CompressCommands;
class ExportCommands;
class OcrCommands;
class ProtectionCommands;
class ShareCommands;
class SignatureCommands;
class StampingCommands;
class PrivacyCommands;
class UpdateCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    DocumentController& controller() { return *controller_; }

    // Brings the viewer, thumbnails, bookmarks, side panel, enabled states, title and tab bar up
    // to date with the current tab.
    void refresh_view(bool structural = false);
    // Enables or disables the document commands; page box, page total, zoom label, info, title.
    void update_chrome();
    void update_title();
    void undo();
    void redo();
    void show_status(const QString& text, int ms);
    // Shows the window at its size, or maximized on a screen too small for it and its frame.
    void show_fitted();

    // A path, an http, https or file address or a velumo: address, from the command line or the desktop.
    void open_external_target(const QString& value);
    // Asks the update service in the background; a quiet check speaks only of an update.
    void check_updates(bool quiet);

    // --- for tests: the command classes, the view switches, each mode's buttons, the surfaces
    // that change a document; the widgets are found by their object names.
    FileCommands& files() const { return *files_; }
    TabCommands& tabs() const { return *tabs_; }
    RenderCommands& render() const { return *render_; }
    PageCommands& pages() const { return *pages_; }
    ModeCommands& modes() const { return *modes_; }
    ViewCommands& views() const { return *views_; }
    SearchCommands& search() const { return *search_; }
    StampingCommands& stamping() const { return *stamping_; }
    CompressCommands& compression() const { return *compression_; }
    ProtectionCommands& protection() const { return *protection_; }
    PrivacyCommands& privacy() const { return *privacy_; }
    OcrCommands& ocr() const { return *ocr_; }
    CompareCommands& compare() const { return *compare_; }
    SignatureCommands& signatures() const { return *signatures_; }
    ExportCommands& exports() const { return *exports_; }
    ShareCommands& sharing() const { return *sharing_; }
    UpdateCommands& updates() const { return *updates_; }
    const ViewSettings& view_settings() const { return view_; }
    QList<QToolButton*> mode_buttons(const QString& mode) const { return mode_buttons_.value(mode); }
    const QList<QObject*>& edit_surfaces() const { return edit_widgets; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ViewSettings view_;
    QList<QObject*> doc_widgets;                       // widgets and actions enabled only with a document
    QList<QObject*> edit_widgets;                      // those of them that change it: off where its owner forbids that
    QMap<QString, QList<QToolButton*>> mode_buttons_;  // each mode's buttons on the surfaces

    // widgets (built in main_window_build.cpp)
    PermissionStrip* permission_strip = nullptr;
    QTabWidget* ribbon = nullptr;
    QLineEdit* search_edit = nullptr;
    QLabel* search_label = nullptr;
    QSpinBox* page_spin = nullptr;
    QLabel* page_total = nullptr;
    QLabel* zoom_label = nullptr;
    ThumbnailList* thumbs = nullptr;
    QTabBar* doc_tabs = nullptr;
    SignatureStrip* signature_strip = nullptr;
    viewer::Viewer* viewer = nullptr;
    QLabel* info_label = nullptr;
    QLabel* help_label = nullptr;
    QGroupBox* form_box = nullptr;
    QLabel* form_name = nullptr;
    QLineEdit* form_value = nullptr;
    QCheckBox* form_check = nullptr;
    QComboBox* form_choice = nullptr;  // a radio group's, combo box's or list's options
    QListWidget* form_list = nullptr;  // a multiple-choice list's options
    QPushButton* form_apply = nullptr;
    QPushButton* form_delete = nullptr;
    QListWidget* bookmarks = nullptr;
    QWidget* thumb_wrap = nullptr;
    QScrollArea* side_panel = nullptr;
    QSplitter* main_splitter = nullptr;
    QWidget* quick_bar_host = nullptr;  // the command strip and "Daha fazla"
    QWidget* navigation_bar = nullptr;  // page, zoom and search, beside the document tabs
    QToolButton* more_button = nullptr;
    QStatusBar* status = nullptr;
    QMenu* recent_menu = nullptr;
    QAction* find_action = nullptr;
    QAction* single_page_action = nullptr;
    QAction* facing_action = nullptr;
    QAction* cover_action = nullptr;
    QAction* continuous_action = nullptr;
    QAction* gutter_action = nullptr;
    QAction* auto_scroll_action = nullptr;
    QAction* show_thumbs_action = nullptr;
    QAction* show_side_action = nullptr;
    QAction* show_toolbar_action = nullptr;
    QAction* show_tabs_action = nullptr;
    QAction* dark_ui_action = nullptr;
    QAction* page_invert_action = nullptr;

    std::unique_ptr<DocumentController> controller_;  // first in, last out: the commands use it
    // --- the command classes, one per concern, made once the widgets they drive are built; one
    // that another holds comes before it
    std::unique_ptr<SignatureCommands> signatures_;
    std::unique_ptr<ProtectionCommands> protection_;
    std::unique_ptr<TabCommands> tabs_;
    std::unique_ptr<FileCommands> files_;
    std::unique_ptr<RenderCommands> render_;
    std::unique_ptr<BookmarkCommands> bookmark_commands_;
    std::unique_ptr<PageCommands> pages_;
    std::unique_ptr<ModeCommands> modes_;
    std::unique_ptr<ViewCommands> views_;
    std::unique_ptr<SearchCommands> search_;
    std::unique_ptr<SpeechCommands> speech_;
    std::unique_ptr<HelpCommands> help_;
    // the document tools
    std::unique_ptr<StampingCommands> stamping_;
    std::unique_ptr<CompressCommands> compression_;
    std::unique_ptr<PrivacyCommands> privacy_;
    std::unique_ptr<OcrCommands> ocr_;
    std::unique_ptr<CompareCommands> compare_;
    std::unique_ptr<ExportCommands> exports_;
    std::unique_ptr<ShareCommands> sharing_;
    std::unique_ptr<UpdateCommands> updates_;

    CommandContext _command_context();
    void _make_commands();
    std::vector<Command*> _commands() const;
    void _wire(Command& command);

    // building (main_window_build.cpp)
    void _build();
    void _build_menus();
    // A menu entry whose handler runs through the exception barrier.
    QAction* _action(QMenu* menu, const QString& label, std::function<void()> handler,
                     const QKeySequence& shortcut = {}, bool needs_doc = false);
    // A menu entry on a standard key: the platform's bindings and the common ones it lacks.
    QAction* _standard_action(QMenu* menu, const QString& label, std::function<void()> handler,
                              QKeySequence::StandardKey key, bool needs_doc = false);
    void _build_ribbon();
    QToolButton* _mode_button(const QString& label, const QString& mode);
    // Registers a command surface that changes the document; returns it.
    template <class T>
    T* _edits(T* surface) {
        edit_widgets << surface;
        return surface;
    }
    QToolButton* _action_button(const QString& label, std::function<void()> handler, bool needs_doc);
    QFrame* _bar_rule();
    QWidget* _build_quick_bar();
    QWidget* _build_tab_row();
    QWidget* _build_navigation_bar();
    QWidget* _build_side_panel();
    QWidget* _build_page_panel();
};

}  // namespace velumo::app
