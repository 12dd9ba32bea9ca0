// The widget tree and the three command surfaces: menu bar, ribbon and quick bar.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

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
#include "core/brand.h"
#include "main_window.h"
#include "mode_help.h"
#include "overflow_strip.h"
#include "permission_strip.h"
#include "shortcuts.h"
#include "signature_strip.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

// The tests find the window's parts by these names, as the style sheet finds some of them.
template <class T>
T* named(T* object, const char* name) {
    object->setObjectName(name);
    return object;
}

// A plain QWidget does not fill its own background by default, hence the flag. Several bars carry
// the same name "quickBar", so one style rule covers them, but a search by that name finds more
// than one widget.
QWidget* filled(const char* name) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    return widget;
}

}  // namespace

// The order follows from the pointers. The ribbon exists before the quick bar, whose "Daha fazla"
// button is connected to it; the page, zoom and search fields before _build_navigation_bar(),
// which is reached through _build_tab_row(); the thumbnails before _build_page_panel(). The
// handlers connected here use command objects that are not made yet, so a call that emits one of
// the connected signals during building would run into a null pointer.
void MainWindow::_build() {
    _build_menus();

    ribbon = named(new QTabWidget, "ribbon");
    ribbon->setDocumentMode(true);
    ribbon->tabBar()->setDrawBase(false);  // the platform draws that line light in either theme
    // Matches "Daha fazla", which starts unchecked; its toggled signal sets the visibility from
    // then on. An explicitly hidden widget also stays hidden when its parent window is shown.
    ribbon->hide();
    _build_ribbon();

    search_edit = named(new QLineEdit, "searchField");
    search_edit->setPlaceholderText("Belgede ara");
    search_edit->setClearButtonEnabled(true);
    search_edit->setMinimumWidth(140);
    search_edit->setMaximumWidth(240);
    search_edit->setToolTip(with_shortcut("Belgede ara", QKeySequence::Find));
    connect(search_edit, &QLineEdit::returnPressed, this, guarded(this, [this] { search_->run_search(true); }));
    // textChanged, unlike textEdited, also fires when code sets the text, so the search state is
    // told about those changes as well.
    connect(search_edit, &QLineEdit::textChanged, this, guarded(this, [this] { search_->_search_cleared(); }));
    doc_widgets << search_edit;
    search_label = named(new QLabel, "searchPosition");
    // The minimum width holds the place while the label is empty, so the controls beside it move
    // less when a position appears.
    search_label->setMinimumWidth(52);
    page_spin = named(new QSpinBox, "pageNumber");
    page_spin->setMinimum(1);
    page_spin->setMinimumWidth(64);
    page_spin->setAlignment(Qt::AlignCenter);
    // Typing 300 navigates once, on Enter or when the box loses the focus, not to 3 and 30 first.
    page_spin->setKeyboardTracking(false);
    // The ‹ and › buttons beside it step; the styled box has no room for clean arrows.
    page_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    page_spin->setToolTip("Sayfa numarası");
    // The box counts pages from 1, the commands from 0: entering 5 goes to index 4.
    // update_chrome() blocks this signal while it writes the number itself, so only a change made
    // in the box navigates.
    connect(page_spin, &QSpinBox::valueChanged, this,
            guarded(this, [this](int value) { render_->go_page(value - 1); }));
    // The texts given to this label and the next are starting values. update_chrome() replaces the
    // total even without a document, but the zoom text only once there are pages.
    page_total = named(new QLabel("/ 1"), "pageTotal");
    zoom_label = named(new QLabel("115%"), "zoomLabel");
    zoom_label->setMinimumWidth(44);
    zoom_label->setAlignment(Qt::AlignCenter);

    thumbs = named(new ThumbnailList, "thumbnails");
    // The view mode is set before the drag settings, because setViewMode() can turn drag and drop
    // off for a list.
    thumbs->setViewMode(QListView::ListMode);
    thumbs->setIconSize(QSize(96, 128));
    thumbs->setSpacing(4);
    // Rows can be dragged only within this list, and the model reports the move through rowsMoved,
    // which is connected below.
    thumbs->setDragDropMode(QAbstractItemView::InternalMove);
    thumbs->setDefaultDropAction(Qt::MoveAction);
    thumbs->setToolTip("Sayfayı sürükleyerek sıralayın. Sağ tık: döndür, ekle, çıkar, ayır.");
    // With this policy the list emits customContextMenuRequested instead of handling the menu
    // itself. For a scrolling view the position is relative to the viewport, so it has to be
    // mapped from there to place a menu on the screen.
    thumbs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row is -1 when no item is current, for instance after refresh_view() has cleared the
    // list, so _thumb_changed() has to cope with that value.
    connect(thumbs, &QListWidget::currentRowChanged, this, guarded(this, [this](int row) {
                if (!pages_->_sorting_pages)  // a reorder being applied rebuilds the list
                    render_->_thumb_changed(row);
            }));
    connect(thumbs, &QWidget::customContextMenuRequested, this,
            guarded(this, [this](const QPoint& position) { pages_->_thumb_menu(position); }));
    // Queued: the list is rebuilt after the reorder, which must not happen inside its own move.
    connect(thumbs->model(), &QAbstractItemModel::rowsMoved, this,
            guarded(this, [this] { pages_->_thumbs_reordered(); }), Qt::QueuedConnection);
    // The value changes for the wheel, the keyboard, dragging the bar and scrolling by code alike,
    // so this one connection covers them.
    connect(thumbs->verticalScrollBar(), &QScrollBar::valueChanged, this,
            guarded(this, [this] { render_->_thumbs_scrolled(); }));

    doc_tabs = new QTabBar;
    doc_tabs->setObjectName("docTabs");
    doc_tabs->setTabsClosable(true);
    doc_tabs->setMovable(true);
    doc_tabs->setExpanding(false);
    doc_tabs->setDocumentMode(true);
    doc_tabs->setDrawBase(false);
    // Fires for changes made by code too, such as adding the first tab or removing the current
    // one, and not only for a click.
    connect(doc_tabs, &QTabBar::currentChanged, this,
            guarded(this, [this](int index) { tabs_->_doc_tab_changed(index); }));
    // The bar only reports the click on the cross; the tab stays until code removes it, which
    // leaves room for a question about unsaved changes.
    connect(doc_tabs, &QTabBar::tabCloseRequested, this,
            guarded(this, [this](int index) { tabs_->_close_doc_tab(index); }));
    // The bar has already put the tab in its new place when this arrives, so the handler has to
    // bring the order of the documents in line with it.
    connect(doc_tabs, &QTabBar::tabMoved, this,
            guarded(this, [this](int from, int to) { tabs_->_doc_tab_moved(from, to); }));

    // Inside this class viewer is the member, but a name before :: is looked up among namespaces
    // and types only, so viewer::Viewer still finds the class in the namespace.
    viewer = named(new viewer::Viewer, "viewer");
    // The viewer reports what the user does and leaves the action to the commands: gestures and
    // inline text go to the mode commands, zoom steps to the view commands, and a change of the
    // visible pages to the render commands.
    connect(viewer, &viewer::Viewer::gesture, this,
            guarded(this, [this](const viewer::GestureRecord& gesture) { modes_->_gesture(gesture); }));
    connect(viewer, &viewer::Viewer::zoom_step, this,
            guarded(this, [this](int direction) { views_->bump_zoom(direction); }));
    connect(viewer, &viewer::Viewer::line_committed, this,
            guarded(this, [this](const QString& text) { modes_->_commit_line_edit(text); }));
    connect(viewer, &viewer::Viewer::line_cancelled, this, guarded(this, [this] { modes_->_cancel_line_edit(); }));
    connect(viewer, &viewer::Viewer::visible_pages_changed, this,
            guarded(this, [this](const QList<int>& indexes) { render_->_viewer_pages_visible(indexes); }));
    // Home and End alone go to the first and last page while the page has the focus; a text
    // field, the inline editor included, keeps them for its line.
    new QShortcut(QKeySequence(Qt::Key_Home), viewer, guarded(this, [this] { render_->go_page(0); }),
                  Qt::WidgetWithChildrenShortcut);
    // The page count is read when the key is pressed, so the target follows edits and tab changes:
    // with 12 pages it is index 11.
    new QShortcut(QKeySequence(Qt::Key_End), viewer,
                  guarded(this, [this] { render_->go_page(controller().page_count() - 1); }),
                  Qt::WidgetWithChildrenShortcut);

    QWidget* side = _build_side_panel();
    QWidget* pages = _build_page_panel();

    main_splitter = new QSplitter(Qt::Horizontal);
    main_splitter->addWidget(pages);
    main_splitter->addWidget(viewer);
    main_splitter->addWidget(side);
    // The indexes follow the order of the addWidget() calls: 0 is the page panel, 1 the viewer, 2
    // the side panel. Only the viewer stretches, so it takes the width gained when the window
    // grows.
    main_splitter->setStretchFactor(0, 0);
    main_splitter->setStretchFactor(1, 1);
    main_splitter->setStretchFactor(2, 0);
    // Starting widths, which Qt scales to the room there is. 188 repeats the fixed width from
    // _build_page_panel(), and 280 lies inside the side panel's limits of 250 and 340; change them
    // together.
    main_splitter->setSizes({188, 800, 280});

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ribbon);
    column->addWidget(_build_quick_bar());
    column->addWidget(_build_tab_row());
    permission_strip = new PermissionStrip;
    // The button passes on the strip's own text, so the question about the owner password can use
    // the same words. update_chrome() decides when the strip is visible.
    connect(permission_strip->button(), &QPushButton::clicked, this,
            guarded(this, [this] { protection_->unlock_owner(PermissionStrip::TEXT); }));
    column->addWidget(permission_strip);
    signature_strip = new SignatureStrip;
    column->addWidget(signature_strip);
    // The only item with a stretch, so the splitter takes the height that the bars and strips
    // above leave over.
    column->addWidget(main_splitter, 1);
    // Makes the window the ancestor of the tree. The widgets made above without a parent are from
    // here on deleted with the window, and the destructor's findChildren() reaches them.
    setCentralWidget(central);

    status = statusBar();
}

QWidget* MainWindow::_build_side_panel() {
    info_label = named(new QLabel("Belge açık değil."), "documentInfo");
    info_label->setWordWrap(true);
    help_label = new QLabel(MODE_HELP.value("select"));
    // Without word wrap, a long help text would set the minimum width of the panel by its full
    // length.
    help_label->setWordWrap(true);
    help_label->setObjectName("muted");

    // One box serves different kinds of selection, so it holds an editor for each kind of value: a
    // line, a check box, a drop-down list and a multiple-choice list. The mode commands get these
    // widgets through SelectionPanel in _make_commands().
    form_box = named(new QGroupBox("Seçim"), "selectionBox");
    form_name = named(new QLabel, "selectionName");
    form_name->setWordWrap(true);
    form_value = named(new QLineEdit, "selectionValue");
    form_check = named(new QCheckBox("İşaretli"), "selectionCheck");
    form_choice = named(new QComboBox, "selectionChoice");
    form_list = named(new QListWidget, "selectionList");
    // In this mode a click switches one option on or off and leaves the others as they are, so no
    // modifier key is needed to choose several.
    form_list->setSelectionMode(QAbstractItemView::MultiSelection);
    form_list->setMaximumHeight(140);
    form_apply = named(new QPushButton("Değeri kaydet"), "selectionApply");
    form_delete = new QPushButton("Seçimi sil");
    connect(form_apply, &QPushButton::clicked, this, guarded(this, [this] { modes_->apply_form(); }));
    connect(form_delete, &QPushButton::clicked, this, guarded(this, [this] { modes_->delete_selection(); }));
    auto* form_layout = new QVBoxLayout(form_box);
    // The element type is written out because the pointers have different classes, and a bare
    // braced list could not be given a common type. The order here is the order from top to
    // bottom.
    for (QWidget* w : std::initializer_list<QWidget*>{form_name, form_value, form_check, form_choice, form_list,
                                                      form_apply, form_delete})
        form_layout->addWidget(w);
    // Nothing is selected at the start. Hiding the box hides its editors and buttons with it.
    form_box->hide();

    auto* bookmark_box = new QGroupBox("Yer imleri");
    bookmarks = new QListWidget;
    connect(bookmarks, &QListWidget::itemDoubleClicked, this,
            guarded(this, [this](QListWidgetItem* item) { bookmark_commands_->_open_bookmark(item); }));
    auto* add = new QPushButton("Bu sayfaya yer imi");
    auto* remove = new QPushButton("Yer imini sil");
    connect(add, &QPushButton::clicked, this, guarded(this, [this] { bookmark_commands_->add_bookmark(); }));
    connect(remove, &QPushButton::clicked, this, guarded(this, [this] { bookmark_commands_->remove_bookmark(); }));
    // The bookmark buttons go into both lists, since they need an open document and the right to
    // change it. update_chrome() goes through the lists one after the other, and the second has
    // the last word.
    doc_widgets << add << remove;
    edit_widgets << add << remove;
    auto* bookmark_layout = new QVBoxLayout(bookmark_box);
    bookmark_layout->addWidget(bookmarks, 1);
    bookmark_layout->addWidget(add);
    bookmark_layout->addWidget(remove);

    auto* inner = new QWidget;
    inner->setObjectName("sideInner");
    auto* layout = new QVBoxLayout(inner);
    layout->addWidget(info_label);
    layout->addWidget(help_label);
    layout->addWidget(form_box);
    layout->addWidget(bookmark_box, 1);

    side_panel = new QScrollArea;
    side_panel->setObjectName("sideScroll");
    side_panel->setWidget(inner);
    // Lets the inner widget follow the width of the scroll area, so the wrapped labels break their
    // lines anew instead of running past the edge.
    side_panel->setWidgetResizable(true);
    side_panel->setFrameShape(QFrame::NoFrame);
    side_panel->setMinimumWidth(250);
    side_panel->setMaximumWidth(340);
    return side_panel;
}

QWidget* MainWindow::_build_page_panel() {
    thumb_wrap = named(new QWidget, "pagePanel");
    // With a fixed width, dragging the splitter handle cannot make the panel wider.
    thumb_wrap->setFixedWidth(188);
    auto* layout = new QVBoxLayout(thumb_wrap);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(new QLabel("Sayfalar"));
    layout->addWidget(thumbs, 1);
    auto* hint = new QLabel("Sürükle: sırala. Sağ tık: ekle, çıkar, döndür, ayır.");
    hint->setWordWrap(true);
    hint->setObjectName("muted");
    layout->addWidget(hint);
    return thumb_wrap;
}

// The common way to make a menu entry: create it, give it its key, connect the handler and
// register it if it needs a document. The action is returned so that the caller can pass it on to
// _edits(), make it checkable or keep it in a member.
QAction* MainWindow::_action(QMenu* menu, const QString& label, std::function<void()> handler,
                             const QKeySequence& shortcut, bool needs_doc) {
    QAction* action = menu->addAction(label);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The handler is moved into the lambda and lives as long as the connection. The lambda takes
    // no argument, so the checked flag that triggered carries is dropped and a handler that needs
    // the state has to read it from the action.
    connect(action, &QAction::triggered, this, guarded(this, [handler = std::move(handler)] { handler(); }));
    // Registering an action also governs its keys, because the shortcut of a disabled QAction does
    // not trigger.
    if (needs_doc)
        doc_widgets << action;
    return action;
}

QAction* MainWindow::_standard_action(QMenu* menu, const QString& label, std::function<void()> handler,
                                      QKeySequence::StandardKey key, bool needs_doc) {
    // No shortcut is passed on, because setShortcuts() replaces the action's whole list with the
    // keys from standard_shortcuts().
    QAction* action = _action(menu, label, std::move(handler), {}, needs_doc);
    action->setShortcuts(standard_shortcuts(key));
    return action;
}

// An entry without doc stays available without a document, one with doc needs open pages, and one
// wrapped in _edits() also needs the right to change the document. Where an entry has no key but
// needs a document, {} fills the shortcut's place so that doc can follow. A new entry that changes
// the document has to be wrapped, or it stays enabled in a read-only one.
void MainWindow::_build_menus() {
    QMenuBar* bar = menuBar();
    const bool doc = true;

    QMenu* file = bar->addMenu("Dosya");
    _standard_action(
        file, "Aç…", [this] { files_->open_file(); }, QKeySequence::Open);
    _action(file, "Boş sayfa", [this] { files_->new_blank(); });
    _action(file, "Resimlerden PDF…", [this] { files_->new_from_images(); });
    file->addSeparator();
    _standard_action(
        file, "Kaydet", [this] { files_->save(); }, QKeySequence::Save, doc);
    _standard_action(
        file, "Farklı kaydet…", [this] { files_->save_as(); }, QKeySequence::SaveAs, doc);
    _action(
        file, "E-posta ile gönder…", [this] { sharing_->email_document(); }, {}, doc);
    _standard_action(
        file, "Yazdır…", [this] { exports_->print_doc(); }, QKeySequence::Print, doc);
    file->addSeparator();
    _action(
        file, "PNG olarak kaydet…", [this] { exports_->export_png(); }, {}, doc);
    _action(
        file, "Tüm sayfaları PNG…", [this] { exports_->export_png_all(); }, {}, doc);
    _action(
        file, "Metin olarak kaydet…", [this] { exports_->export_text(); }, {}, doc);
    _action(
        file, "Word olarak kaydet…", [this] { exports_->export_docx(); }, {}, doc);
    file->addSeparator();
    // Left empty here and kept in a member, because FileCommands receives this menu. The
    // constructor calls rebuild_recent() once the commands are wired.
    recent_menu = file->addMenu("Son belgeler");
    file->addSeparator();
    // close() sends a close event, so leaving by the menu takes the same path through closeEvent()
    // as the window's own close button and can be refused there.
    _standard_action(
        file, "Çıkış", [this] { close(); }, QKeySequence::Quit);

    QMenu* edit = bar->addMenu("Düzen");
    _standard_action(
        edit, "Geri al", [this] { undo(); }, QKeySequence::Undo, doc);
    _standard_action(
        edit, "Yinele", [this] { redo(); }, QKeySequence::Redo, doc);
    _edits(_standard_action(
        edit, "Seçimi sil", [this] { modes_->delete_selection(); }, QKeySequence::Delete, doc));
    // Moves to the search field and selects what it holds, so the next typed character replaces
    // the earlier term, while Enter searches for it again.
    find_action = _standard_action(
        edit, "Ara",
        [this] {
            search_edit->setFocus();
            search_edit->selectAll();
        },
        QKeySequence::Find);

    QMenu* page = bar->addMenu("Sayfa");
    // The sign gives the direction: 90 turns to the right, -90 to the left. These entries change
    // the pages themselves and are therefore registered as edits, unlike the entries of the view
    // menu that turn only the display.
    _edits(_action(
        page, "Sağa döndür", [this] { pages_->rotate_current(90); }, {}, doc));
    _edits(_action(
        page, "Sola döndür", [this] { pages_->rotate_current(-90); }, {}, doc));
    _edits(_action(
        page, "Tümünü sağa döndür", [this] { pages_->rotate_all(); }, {}, doc));
    _edits(_action(
        page, "Sayfayı sil", [this] { pages_->delete_current(); }, {}, doc));
    _edits(_action(
        page, "Sayfayı çoğalt", [this] { pages_->duplicate_current(); }, {}, doc));
    _edits(_action(
        page, "Boş sayfa ekle", [this] { pages_->add_blank(); }, {}, doc));
    _edits(_action(
        page, "Dosyadan sayfa ekle…", [this] { pages_->insert_from_file(); }, {}, doc));
    _edits(_action(
        page, "Birleştir…", [this] { pages_->merge_files(); }, {}, doc));
    _action(
        page, "Ayır…", [this] { pages_->split_pages(); }, {}, doc);
    _edits(_action(
        page, "Sırayı değiştir…", [this] { pages_->reorder_pages(); }, {}, doc));
    _edits(_action(
        page, "Üstbilgi ve sayfa no…", [this] { stamping_->header_footer(); }, {}, doc));

    QMenu* view_menu = bar->addMenu("Görünüm");
    QMenu* rotate = view_menu->addMenu("Görünümü döndür");
    // Turns only what is shown, by way of the view commands, so these entries need neither a
    // document nor the right to change one.
    _action(rotate, "Saat yönünde 90°", [this] { views_->rotate_view(90); });
    _action(rotate, "Saat yönünün tersine 90°", [this] { views_->rotate_view(-90); });
    _action(rotate, "180°", [this] { views_->rotate_view(180); });
    _action(rotate, "Döndürmeyi sıfırla", [this] { views_->rotate_view(0, true); });
    QMenu* navigate = view_menu->addMenu("Sayfada gezinme");
    // This key works throughout the window, while the bare Home key set up in _build() works only
    // when the viewer or a child of it has the focus.
    _action(
        navigate, "İlk sayfa", [this] { render_->go_page(0); }, QKeySequence("Ctrl+Home"), doc);
    _action(
        navigate, "Önceki sayfa", [this] { render_->step_page(-1); }, QKeySequence("PgUp"), doc);
    _action(
        navigate, "Sonraki sayfa", [this] { render_->step_page(1); }, QKeySequence("PgDown"), doc);
    _action(
        navigate, "Son sayfa", [this] { render_->go_page(controller().page_count() - 1); }, QKeySequence("Ctrl+End"),
        doc);
    // setChecked() emits toggled but not triggered, and _action() connects triggered. Setting the
    // first state therefore does not run the handler, which would reach for a view command that
    // does not exist yet.
    auto checkable = [](QAction* action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    QMenu* display = view_menu->addMenu("Sayfa görüntüleme");
    // The single and facing entries start as opposites of one setting but are in no exclusive
    // action group, so Qt flips only the one that is clicked. Both go to the view commands, which
    // have to keep them opposite.
    single_page_action = checkable(_action(display, "Tek sayfa görünümü", [this] { views_->set_facing_pages(false); }),
                                   !view_.facing_pages);
    facing_action = checkable(_action(display, "İki sayfa görünümü", [this] { views_->set_facing_pages(true); }),
                              view_.facing_pages);
    cover_action = checkable(_action(display, "Kapak sayfasını göster", [this] { views_->toggle_cover_page(); }),
                             view_.cover_page);
    // A cover page has a meaning only with two pages side by side. A disabled action keeps its
    // check mark, so the stored choice stays visible.
    cover_action->setEnabled(view_.facing_pages);
    display->addSeparator();
    continuous_action =
        named(checkable(_action(display, "Kaydırmayı etkinleştir", [this] { views_->toggle_continuous(); }),
                        view_.continuous_scroll),
              "continuousScroll");
    gutter_action =
        checkable(_action(display, "Sayfa cilt payını göster", [this] { views_->toggle_gutter(); }), view_.show_gutter);
    // Starts unchecked in a new window: unlike the entries around it, it takes no value from
    // view_.
    auto_scroll_action = checkable(
        _action(
            display, "Otomatik kaydırma", [this] { views_->toggle_auto_scroll(); }, QKeySequence("Shift+Ctrl+H")),
        false);
    QMenu* zoom_menu = view_menu->addMenu("Yakınlaştır");
    // The argument is a direction, 1 or -1. The viewer's zoom_step and the buttons of the
    // navigation bar call the same function, so the size of a step is decided in one place.
    _standard_action(
        zoom_menu, "Yakınlaştır", [this] { views_->bump_zoom(1); }, QKeySequence::ZoomIn, doc);
    _standard_action(
        zoom_menu, "Uzaklaştır", [this] { views_->bump_zoom(-1); }, QKeySequence::ZoomOut, doc);
    zoom_menu->addSeparator();
    _action(
        zoom_menu, "Gerçek boyut (%100)", [this] { views_->zoom_actual(); }, {}, doc);
    _action(
        zoom_menu, "Sayfaya sığdır", [this] { views_->fit_page(); }, {}, doc);
    _action(
        zoom_menu, "Genişliğe sığdır", [this] { views_->fit_width(); }, {}, doc);
    _action(
        view_menu, "Okuma modu", [this] { views_->toggle_reading_mode(); }, QKeySequence("Ctrl+H"));
    _action(
        view_menu, "Tam ekran", [this] { views_->toggle_fullscreen(); }, QKeySequence("Ctrl+L"));
    QMenu* show = view_menu->addMenu("Göster / gizle");
    // The four panel entries share a handler without arguments, so the states have to be read from
    // the actions. Qt has already flipped the clicked one when triggered arrives. They start
    // checked, in line with panels that are built visible.
    show_thumbs_action =
        named(checkable(_action(show, "Sayfa paneli", [this] { views_->toggle_panels(); }), true), "showPagePanel");
    show_side_action = checkable(_action(show, "Yan panel", [this] { views_->toggle_panels(); }), true);
    show_toolbar_action = checkable(_action(show, "Araç çubuğu", [this] { views_->toggle_panels(); }), true);
    show_tabs_action = checkable(_action(show, "Belge sekmeleri", [this] { views_->toggle_panels(); }), true);
    QMenu* theme = view_menu->addMenu("Görünüm teması");
    dark_ui_action =
        named(checkable(_action(theme, "Karanlık arayüz", [this] { views_->toggle_dark_ui(); }), view_.dark_ui),
              "darkInterface");
    page_invert_action =
        named(checkable(_action(theme, "Belgeyi karart (sayfa tersine)", [this] { views_->toggle_page_invert(); }),
                        view_.page_invert),
              "invertPages");
    QMenu* speak = view_menu->addMenu("Yüksek sesle oku");
    _action(speak, "Bu sayfayı oku", [this] { speech_->speak_current_page(); });
    _action(speak, "Belgeyi oku", [this] { speech_->speak_document(); });
    _action(speak, "Durdur", [this] { speech_->stop_speaking(); });
    view_menu->addSeparator();
    _action(
        view_menu, "Yeni sekme", [this] { tabs_->new_tab(); }, QKeySequence("Ctrl+T"));
    _action(
        view_menu, "Sekmeyi kapat", [this] { tabs_->close_current_tab(); }, QKeySequence("Ctrl+W"));

    QMenu* tools = bar->addMenu("Araçlar");
    _edits(_action(
        tools, "Filigran…", [this] { stamping_->watermark(); }, {}, doc));
    _edits(_action(
        tools, "Metin tanıma (OCR)…", [this] { ocr_->run_ocr(); }, {}, doc));
    _action(
        tools, "Karşılaştır…", [this] { compare_->compare_pdf(); }, {}, doc);
    _edits(_action(
        tools, "PDF küçült…", [this] { compression_->compress(); }, {}, doc));
    _action(
        tools, "Parola koy…", [this] { protection_->set_password(); }, {}, doc);
    _action(
        tools, "Parolayı kaldır", [this] { protection_->clear_password(); }, {}, doc);
    _edits(_action(
        tools, "Belge bilgisi…", [this] { protection_->edit_metadata(); }, {}, doc));
    _edits(_action(
        tools, "Ara ve karart…", [this] { privacy_->redact_search(); }, {}, doc));
    _edits(_action(
        tools, "Gizli bilgileri kaldır…", [this] { privacy_->remove_hidden(); }, {}, doc));
    _edits(_action(
        tools, "Sertifika ile imzala…", [this] { signatures_->sign_certificate(); }, {}, doc));

    QMenu* help_menu = bar->addMenu("Yardım");
    _action(help_menu, QString(brand::APP_NAME) + " hakkında", [this] { help_->about(); });
    _action(help_menu, "Web sitesi…", [this] { help_->open_website(); });
    _action(help_menu, "Yardım merkezi…", [this] { help_->open_help(); });
    _action(help_menu, "Kullanım koşulları…", [this] { help_->show_terms(); });
    _action(help_menu, "Kullanım koşulları (web)…", [this] { help_->open_terms_page(); });
    _action(help_menu, "İndirmeler…", [this] { help_->open_downloads(); });
    // The user asked for this check, so it is not a quiet one; main() passes true for the check it
    // makes by itself after the start.
    _action(help_menu, "Güncellemeleri denetle…", [this] { updates_->check_updates(false); });
    _action(help_menu, "Kaynak kod", [this] { help_->show_source(); });
}

// A mode can have several buttons: select, text, add_text, image and sign stand both in the ribbon
// and in the quick bar. They are collected under the mode's name, and the mode commands receive
// that map, so the checked states can be kept alike on both surfaces.
QToolButton* MainWindow::_mode_button(const QString& label, const QString& mode_name) {
    auto* button = new QToolButton;
    button->setText(label);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setObjectName("modeButton");
    // A mode without an entry in MODE_HELP shows its label as the tip instead of an empty one.
    button->setToolTip(MODE_HELP.value(mode_name, label));
    // Qt flips a checkable button before clicked is emitted, so a click on the active mode's
    // button arrives with the button unchecked. set_mode() is then called with the mode that is
    // already active.
    connect(button, &QToolButton::clicked, this, guarded(this, [this, mode_name] { modes_->set_mode(mode_name); }));
    mode_buttons_[mode_name] << button;
    doc_widgets << button;
    // Selecting and scrolling leave the document as it is, so these buttons stay usable in a
    // read-only one. update_chrome() names the same pair; a further mode that does not edit has to
    // be added in both places.
    if (mode_name != "select" && mode_name != "hand")
        edit_widgets << button;
    return button;
}

// The counterpart of _action() for buttons. It sets no shortcut, because a key that already
// belongs to an enabled menu entry would become ambiguous in Qt and trigger neither normally.
QToolButton* MainWindow::_action_button(const QString& label, std::function<void()> handler, bool needs_doc) {
    auto* button = new QToolButton;
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(button, &QToolButton::clicked, this, guarded(this, [handler = std::move(handler)] { handler(); }));
    if (needs_doc)
        doc_widgets << button;
    return button;
}

QFrame* MainWindow::_bar_rule() {
    auto* rule = new QFrame;
    rule->setObjectName("barRule");
    rule->setFrameShape(QFrame::VLine);
    return rule;
}

void MainWindow::_build_ribbon() {
    // The fields left out of an entry take the defaults below. {"Ayır", {}, handler} needs a
    // document but does not edit; a trailing true, true marks an edit; free in fourth place makes
    // the entry usable without a document. In {"Kırp", "crop", {}} the mode is set and the handler
    // stays empty.
    struct Entry {
        QString label;
        QString mode;  // a mode button when set
        std::function<void()> handler;
        bool needs_doc = true;
        bool edits = false;  // changes the document
    };
    // Like the quick bar, a tab's buttons that do not fit go into its "»" menu.
    auto tab = [this](const QString& title, const std::vector<Entry>& entries) {
        auto* row = new OverflowStrip;
        row->setObjectName("ribbonHost");
        row->setAutoFillBackground(true);
        for (const Entry& e : entries) {
            // The mode is tested first, so for such an entry the handler and both flags are
            // ignored. _mode_button() does its own registering and decides from the mode's name
            // whether the button edits.
            if (!e.mode.isEmpty())
                row->add(_mode_button(e.label, e.mode));
            else if (e.edits)
                row->add(_edits(_action_button(e.label, e.handler, e.needs_doc)));
            else
                row->add(_action_button(e.label, e.handler, e.needs_doc));
        }
        ribbon->addTab(row, title);
    };
    // Gives the false in the needs_doc place a readable name.
    const bool free = false;
    tab("Dosya", {{"Aç", {}, [this] { files_->open_file(); }, free},
                  {"Kaydet", {}, [this] { files_->save(); }},
                  {"Farklı kaydet", {}, [this] { files_->save_as(); }},
                  {"E-posta", {}, [this] { sharing_->email_document(); }},
                  {"Küçült", {}, [this] { compression_->compress(); }, true, true},
                  {"Yazdır", {}, [this] { exports_->print_doc(); }},
                  {"Boş sayfa", {}, [this] { files_->new_blank(); }, free},
                  {"Resimlerden PDF", {}, [this] { files_->new_from_images(); }, free}});
    tab("Sayfa", {{"Sağa döndür", {}, [this] { pages_->rotate_current(90); }, true, true},
                  {"Sola döndür", {}, [this] { pages_->rotate_current(-90); }, true, true},
                  {"Sil", {}, [this] { pages_->delete_current(); }, true, true},
                  {"Çoğalt", {}, [this] { pages_->duplicate_current(); }, true, true},
                  {"Boş ekle", {}, [this] { pages_->add_blank(); }, true, true},
                  {"Dosyadan ekle", {}, [this] { pages_->insert_from_file(); }, true, true},
                  {"Birleştir", {}, [this] { pages_->merge_files(); }, true, true},
                  {"Ayır", {}, [this] { pages_->split_pages(); }},
                  {"Sırala", {}, [this] { pages_->reorder_pages(); }, true, true},
                  {"Kırp", "crop", {}},
                  {"Üstbilgi", {}, [this] { stamping_->header_footer(); }, true, true}});
    tab("Düzen", {{"Seç", "select", {}},
                  {"Kaydır", "hand", {}},
                  {"Metni düzenle", "text", {}},
                  {"Metin ekle", "add_text", {}},
                  {"Resim ekle", "image", {}},
                  {"Karart", "redact", {}},
                  {"Geri al", {}, [this] { undo(); }},
                  {"Yinele", {}, [this] { redo(); }}});
    tab("Yorum", {{"Vurgula", "highlight", {}},
                  {"Altını çiz", "underline", {}},
                  {"Üstünü çiz", "strike", {}},
                  {"Not", "note", {}},
                  {"Dikdörtgen", "rect", {}},
                  {"Çiz", "ink", {}}});
    tab("Form", {{"Metin alanı", "field", {}},
                 {"Onay kutusu", "check", {}},
                 {"Seçenek grubu", "radio", {}},
                 {"Açılır liste", "combo", {}}});
    // The first entry switches the mode, the second runs its command at once. Both are off in a
    // read-only document, one through _mode_button(), the other through its edits flag.
    tab("İmza", {{"İmza yerleştir", "sign", {}},
                 {"Sertifika ile imzala", {}, [this] { signatures_->sign_certificate(); }, true, true}});
    tab("Koruma", {{"Parola", {}, [this] { protection_->set_password(); }},
                   {"Parolayı kaldır", {}, [this] { protection_->clear_password(); }},
                   {"Bilgi", {}, [this] { protection_->edit_metadata(); }, true, true},
                   {"Küçült", {}, [this] { compression_->compress(); }, true, true}});
    tab("Araçlar", {{"Filigran", {}, [this] { stamping_->watermark(); }, true, true},
                    {"OCR", {}, [this] { ocr_->run_ocr(); }, true, true},
                    {"Karşılaştır", {}, [this] { compare_->compare_pdf(); }}});
}

QWidget* MainWindow::_build_quick_bar() {
    // Hands the button back, so that creating it, registering it, giving it a tip and adding it to
    // the strip fit into one expression.
    auto tipped = [](QToolButton* button, const QString& tip) {
        button->setToolTip(tip);
        return button;
    };

    // The commands that do not fit go into the strip's "»" menu; "Daha fazla", the only way to
    // the ribbon, stands outside the strip so that it is always visible.
    auto* row = new OverflowStrip;
    row->setObjectName("quickBar");
    row->setAutoFillBackground(true);
    row->add(tipped(_action_button(
                        "Aç", [this] { files_->open_file(); }, false),
                    "PDF aç"));
    QToolButton* save_button = tipped(_action_button(
                                          "Kaydet", [this] { files_->save(); }, true),
                                      with_shortcut("Kaydet", QKeySequence::Save));
    // Replaces no other name: buttons from _action_button() have none, while mode buttons share
    // "modeButton".
    save_button->setObjectName("primaryButton");
    row->add(save_button);
    row->add(tipped(_action_button(
                        "Farklı kaydet", [this] { files_->save_as(); }, true),
                    with_shortcut("Farklı kaydet", QKeySequence::SaveAs)));
    row->add(tipped(_action_button(
                        "E-posta", [this] { sharing_->email_document(); }, true),
                    "Düzenlenen PDF'yi Mail veya Outlook ile gönder"));
    // _edits() returns the pointer with its own type, so the result is still a QToolButton that
    // tipped() accepts. The true registers the button for documents in general, _edits() for the
    // right to change them.
    row->add(tipped(_edits(_action_button(
                        "Küçült", [this] { compression_->compress(); }, true)),
                    "PDF dosyasını küçült"));
    row->add(tipped(_action_button(
                        "Yazdır", [this] { exports_->print_doc(); }, true),
                    with_shortcut("Yazdır", QKeySequence::Print)));
    row->add(_bar_rule());
    row->add(_mode_button("Seç", "select"));
    row->add(_mode_button("Düzenle", "text"));
    row->add(_mode_button("Metin", "add_text"));
    row->add(_mode_button("Resim", "image"));
    row->add(_mode_button("İmza", "sign"));
    row->add(tipped(_edits(_action_button(
                        "Sertifika", [this] { signatures_->sign_certificate(); }, true)),
                    "PFX dosyasıyla imzalar. Nitelikli akıllı kart e-imzası bu sürümde yok."));
    row->add(_bar_rule());
    row->add(tipped(_action_button(
                        "Geri al", [this] { undo(); }, true),
                    with_shortcut("Geri al", QKeySequence::Undo)));
    row->add(tipped(_action_button(
                        "Yinele", [this] { redo(); }, true),
                    with_shortcut("Yinele", QKeySequence::Redo)));
    more_button = named(new QToolButton, "moreButton");
    more_button->setText("Daha fazla");
    more_button->setCheckable(true);
    more_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    more_button->setToolTip("Yorum, form, kırpma, OCR ve diğer komutlar");
    // The new checked state goes straight into setVisible(), so code that changes the button also
    // shows or hides the ribbon. The ribbon is the receiver here and has to exist before this
    // function runs.
    connect(more_button, &QToolButton::toggled, ribbon, &QWidget::setVisible);

    // The view commands get this host and not the strip, so hiding the toolbar takes "Daha fazla"
    // away together with the commands.
    quick_bar_host = new QWidget;
    auto* host = new QHBoxLayout(quick_bar_host);
    host->setContentsMargins(0, 0, 0, 0);
    host->setSpacing(0);
    // The strip takes the spare width and the part with "Daha fazla" only what it needs, so a
    // narrow window costs the strip its room first.
    host->addWidget(row, 1);
    QWidget* more_host = filled("quickBar");
    auto* more_row = new QHBoxLayout(more_host);
    more_row->setContentsMargins(0, 4, 4, 4);
    more_row->addWidget(_bar_rule());
    more_row->addWidget(more_button);
    host->addWidget(more_host, 0);
    return quick_bar_host;
}

// The document tabs share their row with the page, zoom and search controls, which leaves the
// quick bar's whole width to the commands.
QWidget* MainWindow::_build_tab_row() {
    auto* tab_row = new QWidget;
    auto* layout = new QHBoxLayout(tab_row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The taller controls beside the tabs set the height of the row, and the alignment puts the
    // tabs on its lower edge, next to the page area. It is vertical only, so the tab bar still
    // fills the width it is given.
    layout->addWidget(doc_tabs, 1, Qt::AlignBottom);
    layout->addWidget(_build_navigation_bar(), 0);
    return tab_row;
}

QWidget* MainWindow::_build_navigation_bar() {
    auto tipped = [](QToolButton* button, const QString& tip) {
        button->setToolTip(tip);
        return button;
    };
    navigation_bar = filled("quickBar");
    navigation_bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);  // never scrolls, never grows
    auto* nav = new QHBoxLayout(navigation_bar);
    nav->setContentsMargins(4, 4, 8, 4);
    nav->setSpacing(4);
    // Adds a control to the bar and registers it as one that needs a document. The buttons below
    // therefore pass false for needs_doc, since registering them is done here. The dividing rules
    // go into the layout directly and are not registered.
    auto nav_item = [this, nav](QWidget* widget) {
        nav->addWidget(widget);
        // The search field was already registered in _build(); the test keeps it from being listed
        // twice.
        if (!doc_widgets.contains(widget))
            doc_widgets << widget;
    };
    nav_item(tipped(_action_button(
                        "‹", [this] { render_->step_page(-1); }, false),
                    "Önceki sayfa"));
    nav_item(page_spin);
    // The labels are registered like the buttons, so they are greyed out together with them when
    // no document is open.
    nav_item(page_total);
    nav_item(tipped(_action_button(
                        "›", [this] { render_->step_page(1); }, false),
                    "Sonraki sayfa"));
    nav->addWidget(_bar_rule());
    nav_item(tipped(_action_button(
                        "−", [this] { views_->bump_zoom(-1); }, false),
                    "Uzaklaş"));
    nav_item(zoom_label);
    nav_item(tipped(_action_button(
                        "+", [this] { views_->bump_zoom(1); }, false),
                    "Yakınlaş"));
    nav_item(tipped(_action_button(
                        "Sığdır", [this] { views_->fit_width(); }, false),
                    "Sayfayı genişliğe sığdır"));
    nav->addWidget(_bar_rule());
    nav_item(search_edit);
    // false searches backwards and true forwards, the direction that Enter in the search field
    // takes as well.
    nav_item(tipped(_action_button(
                        "Önceki", [this] { search_->run_search(false); }, false),
                    "Önceki arama sonucu"));
    nav_item(tipped(_action_button(
                        "Sonraki", [this] { search_->run_search(true); }, false),
                    "Sonraki arama sonucu"));
    nav_item(search_label);
    return navigation_bar;
}

}  // namespace velumo::app
