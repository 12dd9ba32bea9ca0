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
#include "commands/protection_commands.h"
#include "commands/render_commands.h"
#include "commands/search_commands.h"
#include "commands/share_commands.h"
#include "commands/signature_commands.h"
#include "commands/speech_commands.h"
#include "commands/privacy_commands.h"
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
    int value = settings.value("view_rotation", 0).toInt(&ok);
    return ok ? ((value % 360) + 360) % 360 : 0;
}

QString percent(double zoom) { return QString::number(static_cast<long long>(std::nearbyint(zoom * 100))) + "%"; }

}  // namespace

MainWindow::MainWindow()
    : controller_(std::make_unique<DocumentController>(this)),
      files(std::make_unique<FileCommands>(_command_context(), *this)),
      tabs(std::make_unique<TabCommands>(_command_context(), *this)),
      render(std::make_unique<RenderCommands>(_command_context(), *this)),
      pages(std::make_unique<PageCommands>(_command_context(), *this)),
      modes(std::make_unique<ModeCommands>(_command_context(), *this)),
      views(std::make_unique<ViewCommands>(_command_context(), *this)),
      search(std::make_unique<SearchCommands>(_command_context(), *this)),
      speech(std::make_unique<SpeechCommands>(_command_context())),
      help(std::make_unique<HelpCommands>(_command_context())),
      stamping(std::make_unique<StampingCommands>(_command_context())),
      compression(std::make_unique<CompressCommands>(_command_context())),
      protection(std::make_unique<ProtectionCommands>(_command_context())),
      privacy(std::make_unique<PrivacyCommands>(_command_context())),
      ocr(std::make_unique<OcrCommands>(_command_context())),
      compare(std::make_unique<CompareCommands>(_command_context())),
      signatures(std::make_unique<SignatureCommands>(_command_context())),
      exports(std::make_unique<ExportCommands>(_command_context(), *protection)),
      sharing(std::make_unique<ShareCommands>(_command_context())),
      updates(std::make_unique<UpdateCommands>(_command_context())) {
    QSettings settings;
    view.dark_ui = settings.value("dark_ui", false).toBool();
    view.page_invert = settings.value("page_invert", false).toBool();
    view.facing_pages = settings.value("facing_pages", false).toBool();
    view.continuous_scroll = settings.value("continuous_scroll", true).toBool();
    view.cover_page = settings.value("cover_page", false).toBool();
    view.show_gutter = settings.value("show_gutter", true).toBool();
    view.view_rotation = stored_rotation(settings);

    setAcceptDrops(true);
    const QSize available = screen()->availableGeometry().size();
    resize(first_window_size(available));
    setMinimumSize(minimum_window_size(available));
    _build();
    bookmark_commands = std::make_unique<BookmarkCommands>(_command_context(), *bookmarks);
    for (Command* command : _commands())
        _wire(*command);
    connect(controller_.get(), &DocumentController::edited, this, [this] {
        search_label->clear();
        render->_thumb_ready.clear();
    });
    connect(controller_.get(), &DocumentController::changed, this, &MainWindow::refresh_view);
    connect(controller_.get(), &DocumentController::status, this, &MainWindow::show_status);
    views->apply_appearance();
    modes->set_mode("select");
    refresh_view(true);
    tabs->_sync_doc_tabs();
}

// Nothing may reach the command classes once they start to go: an inline edit commits on its way
// out, and the widgets outlive this destructor's body.
MainWindow::~MainWindow() {
    viewer->cancel_line_edit();
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    for (Command* command : _commands())
        command->disconnect(this);
    controller_->disconnect(this);
}

CommandContext MainWindow::_command_context() { return {*controller_, *this, *statusBar()}; }

std::vector<Command*> MainWindow::_commands() const {
    return {files.get(),  tabs.get(),        render.get(),     bookmark_commands.get(), pages.get(),
            modes.get(),  views.get(),       search.get(),     speech.get(),            help.get(),
            stamping.get(), compression.get(), protection.get(), privacy.get(),         ocr.get(),
            compare.get(), signatures.get(), exports.get(),    sharing.get(),           updates.get()};
}

// What a command asks of the rest of the window, each through the barrier as a menu entry is.
void MainWindow::_wire(Command& command) {
    connect(&command, &Command::page_wanted, this, guarded(this, [this](int index) { render->go_page(index); }));
    connect(&command, &Command::redraw_wanted, this, guarded(this, [this] { render->render_page(); }));
    connect(&command, &Command::chrome_stale, this, guarded(this, [this] { update_chrome(); }));
    connect(&command, &Command::tabs_stale, this, guarded(this, [this] { tabs->_sync_doc_tabs(); }));
    connect(&command, &Command::mode_wanted, this, guarded(this, [this](const QString& mode) { modes->set_mode(mode); }));
    connect(&command, &Command::save_wanted, this, guarded(this, [this] { files->save(); }));
}

void MainWindow::refresh_view(bool structural) {
    TabView& tab = controller_->view();
    if (!controller_->has_pages()) {
        tab.page_index = 0;
        viewer->show_empty();
        thumbs->clear();
        bookmarks->clear();
        render->_thumb_ready.clear();
        modes->clear_selection();
        update_chrome();
        tabs->_sync_doc_tabs();
        return;
    }
    const int count = controller_->page_count();
    tab.page_index = std::clamp(tab.page_index, 0, count - 1);
    render->render_page();
    if (structural || thumbs->count() != count) {
        render->refresh_thumbs();
    } else {
        render->refresh_one_thumb(tab.page_index);
        render->_ensure_visible_thumbs();
    }
    bookmark_commands->refresh_bookmarks();
    modes->clear_selection();
    update_chrome();
    tabs->_sync_doc_tabs();
}

void MainWindow::update_chrome() {
    const bool present = controller_->has_pages();
    auto enable = [](const QList<QObject*>& objects, bool on) {
        for (QObject* object : objects) {
            if (auto* widget = qobject_cast<QWidget*>(object))
                widget->setEnabled(on);
            else if (auto* action = qobject_cast<QAction*>(object))
                action->setEnabled(on);
        }
    };
    enable(doc_widgets, present);
    // A document whose owner restricts changes is read-only until the owner password is given.
    const OwnerRights rights = owner_rights(*controller_);
    enable(edit_widgets, present && rights.change);
    permission_strip->setVisible(present && rights.restricted());
    if (present && !rights.change && modes->mode != "select" && modes->mode != "hand")
        modes->set_mode("select");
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
        QSignalBlocker block(page_spin);
        page_spin->setMaximum(count);
        page_spin->setValue(page + 1);
    }
    zoom_label->setText(percent(controller_->view().zoom));
    const PageSize size = controller_->page_size(page);
    auto mm = [](double points) { return QString::number(static_cast<long long>(std::nearbyint(points / 72 * 25.4))); };
    QStringList lines{controller_->file_name(), QString("Sayfa %1 / %2").arg(page + 1).arg(count),
                      mm(size.width) + " × " + mm(size.height) + " mm"};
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
    event->ignore();
    barrier(this, [&] { files->close_event(event); });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    barrier(this, [&] { handled = views->key_press(event); });
    if (!handled)
        QMainWindow::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    barrier(this, [&] { files->drag_enter(event); });
}

void MainWindow::dropEvent(QDropEvent* event) {
    barrier(this, [&] { files->drop(event); });
}

}  // namespace velumo::app
