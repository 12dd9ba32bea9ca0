#pragma once
// The main window: the document tabs, the per-tab state forwarding, the one runner of editing
// operations (run_op) and the refresh after a change. It reaches a document only through the
// current tab's session. The widgets and command surfaces are built in main_window_build.cpp;
// each group of commands lives in its own main_window_*.cpp file.

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/page_cache.h"
#include "core/docstate.h"
#include "viewer/gesture.h"
#include "viewer/page_slot.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressDialog;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTextToSpeech;
class QToolButton;

namespace velumo::viewer {
class Viewer;
}  // namespace velumo::viewer

namespace velumo::engine {
struct WidgetInfo;
struct AnnotInfo;
}  // namespace velumo::engine

namespace velumo::app {

class FunctionThread;
class ThumbnailList;

// The window-wide view switches, stored in the settings under these names.
struct ViewSettings {
    bool dark_ui = false;
    bool page_invert = false;
    bool facing_pages = false;
    bool continuous_scroll = true;
    bool cover_page = false;
    bool show_gutter = true;
    int view_rotation = 0;  // 0-359, clockwise
};

// A visible signature waiting to be placed: kind "file" (payload a path) or "bytes" (PNG data).
struct SignatureSource {
    QString kind;
    QByteArray payload;
};

// An object armed for moving by a press in select mode; rect is in page coordinates.
struct ArmedMove {
    QString kind;  // "annot" or "widget"
    int xref = 0;
    Rect rect;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // An editing operation: changes the open document in place; may return "ok", "squeezed" or
    // "overflow"; throws Failure (shown) or Cancelled (silent).
    using Operation = std::function<std::string(mu::Document&)>;

    MainWindow();
    ~MainWindow() override;

    // --- tabs and the current tab's state -------------------------------------------------
    DocState& current_doc();
    Session& session() { return current_doc().session; }
    int page_index() { return current_doc().page_index; }
    void set_page_index(int index) { current_doc().page_index = index; }
    double zoom() { return current_doc().zoom; }
    std::vector<SearchHit>& hits() { return current_doc().hits; }
    int& hit_index() { return current_doc().hit_index; }
    std::optional<Selection>& selection() { return current_doc().selection; }
    std::string& _query() { return current_doc().query; }
    std::optional<LineEdit>& _line_edit() { return current_doc().line_edit; }
    int doc_count() const { return static_cast<int>(_docs.size()); }
    int doc_index() const { return _doc_index; }
    DocState& doc_at(int index) { return *_docs.at(static_cast<std::size_t>(index)); }

    // --- the operation contract -------------------------------------------------------------
    bool require_doc();
    bool run_op(const QString& success, const Operation& operation, bool structural = false);
    void refresh_view(bool structural = false);
    void update_chrome();
    void update_title();
    bool has_pages();  // a document with at least one page in the current tab

    // --- rendering, thumbnails, navigation, bookmarks (main_window_render.cpp) ----------------
    void render_page();
    std::optional<QImage> _render_page_pixmap(int page_index);
    void go_page(int index);
    void step_page(int delta);
    void refresh_thumbs();
    void refresh_one_thumb(int index);
    void _ensure_visible_thumbs();
    std::pair<int, int> _visible_thumb_range();
    void refresh_bookmarks();
    void add_bookmark();
    void remove_bookmark();

    // --- tabs and files (main_window_tabs.cpp, main_window_files.cpp) -------------------------
    void new_tab();
    void close_current_tab();
    void open_file();
    void open_path(const QString& path, bool new_tab = false);
    void _open_document(mu::Document doc, const std::optional<QString>& path, const QString& password,
                        bool force_new = false);
    void new_blank();
    void new_from_images();
    void _new_from_paths(const QStringList& paths);
    void _append_images(const QStringList& paths);
    void open_external_target(const QString& target);
    bool save();
    bool save_as();
    bool _write(const QString& path);
    bool confirm_discard();
    void remember(const QString& path);
    void rebuild_recent();

    // --- view settings and reading aids (main_window_view.cpp) --------------------------------
    void set_zoom(double value);
    void bump_zoom(int direction);
    void zoom_actual();
    void fit_page();
    void fit_width();
    void set_facing_pages(bool facing);
    void toggle_cover_page();
    void toggle_continuous();
    void toggle_gutter();
    void rotate_view(int delta, bool absolute = false);
    void apply_appearance();
    void toggle_dark_ui();
    void toggle_page_invert();
    void toggle_auto_scroll();
    void toggle_reading_mode();
    void toggle_fullscreen();
    void toggle_thumbs_panel();
    void toggle_side_panel();
    void toggle_toolbar();
    void toggle_doc_tabs();
    void speak_current_page();
    void speak_document();
    void stop_speaking();

    // --- edit ---------------------------------------------------------------------------------
    void undo();
    void redo();

    // --- interaction modes and the selection (later: main_window_modes.cpp) -------------------
    void set_mode(const QString& mode);
    void _gesture(const viewer::GestureRecord& gesture);
    void _commit_line_edit(const QString& text);
    void _cancel_line_edit();
    void clear_selection();
    void delete_selection();
    void apply_form();

    // --- page commands, tools, sharing, help --------------------------------------------------
    void rotate_current(int delta);
    void rotate_index(int index, int delta);
    void rotate_all();
    void delete_current();
    void delete_index(int index);
    void duplicate_current();
    void duplicate_index(int index);
    void add_blank();
    void add_blank_at(int index);
    void move_index(int index, int delta);
    void insert_from_file();
    void insert_after(int index);
    void merge_files();
    void extract_index(int index);
    void split_pages();
    void reorder_pages();
    void _merge_paths(const QStringList& paths, int position);
    std::optional<mu::Document> _open_companion(const QString& path);
    void header_footer();
    void watermark();
    void run_ocr();
    void compare_pdf();
    void compress();
    void set_password();
    void clear_password();
    void edit_metadata();
    void sign_certificate();
    void email_document();
    void print_doc();
    void export_png();
    void export_png_all();
    void export_text();
    void export_docx();
    void check_updates(bool quiet);
    void about();
    void open_website();
    void open_help();
    void show_terms();
    void open_terms_page();
    void open_downloads();
    void show_source();
    void run_search(bool forward = true);
    void _search_cleared();
    void _thumb_menu(const QPoint& position);
    void _thumbs_reordered();

    // --- state (public so that the command files and tests can reach it) ----------------------
    std::vector<std::unique_ptr<DocState>> _docs;
    int _doc_index = 0;
    bool _switching_tab = false;
    QString mode = "select";
    std::optional<SignatureSource> pending_sign;
    std::optional<ArmedMove> _moving;
    PageCache _page_cache;
    QSet<QPair<quint64, int>> _thumb_ready;
    QList<QObject*> doc_widgets;  // widgets and actions enabled only with a document
    QMap<QString, QList<QToolButton*>> mode_buttons;
    QPointer<FunctionThread> worker;
    QPointer<QProgressDialog> progress;
    bool _sorting_pages = false;
    ViewSettings view;
    bool reading_mode = false;
    QTextToSpeech* _tts = nullptr;
    bool _tts_missing = false;
    QTimer _auto_scroll;

    // widgets (built in main_window_build.cpp)
    QTabWidget* ribbon = nullptr;
    QLineEdit* search_edit = nullptr;
    QLabel* search_label = nullptr;
    QSpinBox* page_spin = nullptr;
    QLabel* page_total = nullptr;
    QLabel* zoom_label = nullptr;
    ThumbnailList* thumbs = nullptr;
    QTabBar* doc_tabs = nullptr;
    viewer::Viewer* viewer = nullptr;
    QLabel* info_label = nullptr;
    QLabel* help_label = nullptr;
    QGroupBox* form_box = nullptr;
    QLabel* form_name = nullptr;
    QLineEdit* form_value = nullptr;
    QCheckBox* form_check = nullptr;
    QPushButton* form_apply = nullptr;
    QPushButton* form_delete = nullptr;
    QListWidget* bookmarks = nullptr;
    QWidget* thumb_wrap = nullptr;
    QScrollArea* side_panel = nullptr;
    QSplitter* main_splitter = nullptr;
    QWidget* quick_bar_host = nullptr;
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // building (main_window_build.cpp)
    void _build();
    void _build_menus();
    QAction* _action(QMenu* menu, const QString& label, std::function<void()> handler,
                     const QKeySequence& shortcut = {}, bool needs_doc = false);
    void _build_ribbon();
    QToolButton* _mode_button(const QString& label, const QString& mode);
    QToolButton* _action_button(const QString& label, std::function<void()> handler, bool needs_doc);
    QFrame* _bar_rule();
    QWidget* _build_quick_bar();
    QWidget* _build_side_panel();
    QWidget* _build_page_panel();
    void _toggle_ribbon(bool checked);

    // rendering internals
    QList<viewer::OverlayRecord> _page_overlays(int page_index);
    void _fill_visible_page_pixmaps(const QList<int>& indexes);
    void _viewer_pages_visible(const QList<int>& indexes);
    void _thumb_changed(int row);
    void _thumbs_scrolled();
    void _open_bookmark(QListWidgetItem* item);
    void _clear_render_caches();

    // mode internals
    void _arm_move(Point point);
    void _finish_move(Point start, Point end);
    void _click(Point point);
    void _drag(Point p1, Point p2);
    void _ink(const std::vector<Point>& points);
    void _begin_line_edit(Point point);
    void _show_widget(const engine::WidgetInfo& widget);
    void _show_annot(const engine::AnnotInfo& annot);

    // page command internals
    bool _apply_order(const std::vector<int>& order, int new_page, int old_page, const QString& success);

    // tabs internals
    void _sync_doc_tabs();
    void _save_tab_scroll();
    void _restore_tab_scroll();
    void _doc_tab_changed(int index);
    void _doc_tab_moved(int from, int to);
    void _close_doc_tab(int index);
    void _make_current_tab_for_new_document();
    void _commit_open_line_edit();

    void _step_history(bool back);

    // view internals
    void _auto_scroll_step();
    void _apply_panel_visibility();
    QTextToSpeech* _speech();
    QTextToSpeech* _speech_or_tell();
    void _store_setting(const char* key, const QVariant& value);
    void _show_status(const QString& text, int ms);
};

}  // namespace velumo::app
