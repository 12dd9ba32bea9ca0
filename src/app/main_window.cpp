#include "main_window.h"
#include "thumbnail_list.h"

#include <QApplication>
#include <QListWidget>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QLineEdit>

#include <cmath>
#include <filesystem>
#include <iostream>

#include "core/brand.h"
#include "engine/document_info.h"
#include "function_thread.h"
#include "mupdf/error.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

// view_rotation is stored as a number; anything else counts as 0, and it is kept in 0-359.
int stored_rotation(const QSettings& settings) {
    bool ok = false;
    int value = settings.value("view_rotation", 0).toInt(&ok);
    return ok ? ((value % 360) + 360) % 360 : 0;
}

QString file_name_of(const Session& session) {
    if (!session.path())
        return "Adsız";
    return QString::fromStdString(std::filesystem::path(*session.path()).filename().string());
}

}  // namespace

MainWindow::MainWindow() {
    _docs.push_back(std::make_unique<DocState>());
    QSettings settings;
    view.dark_ui = settings.value("dark_ui", false).toBool();
    view.page_invert = settings.value("page_invert", false).toBool();
    view.facing_pages = settings.value("facing_pages", false).toBool();
    view.continuous_scroll = settings.value("continuous_scroll", true).toBool();
    view.cover_page = settings.value("cover_page", false).toBool();
    view.show_gutter = settings.value("show_gutter", true).toBool();
    view.view_rotation = stored_rotation(settings);

    _auto_scroll.setInterval(36);
    connect(&_auto_scroll, &QTimer::timeout, this, &MainWindow::_auto_scroll_step);
    setAcceptDrops(true);
    resize(1280, 820);
    setMinimumSize(960, 640);
    _build();
    apply_appearance();
    set_mode("select");
    refresh_view(true);
    _sync_doc_tabs();
}

// The tabs go before the child widgets: an inline edit must not commit into them on its way out.
MainWindow::~MainWindow() {
    viewer->disconnect(this);
    viewer->cancel_line_edit();
}

DocState& MainWindow::current_doc() {
    if (_docs.empty()) {
        _docs.push_back(std::make_unique<DocState>());
        _doc_index = 0;
    }
    _doc_index = std::clamp(_doc_index, 0, static_cast<int>(_docs.size()) - 1);
    return *_docs[static_cast<std::size_t>(_doc_index)];
}

bool MainWindow::has_pages() {
    Session& s = session();
    if (!s.has_document())
        return false;
    try {
        return s.doc().page_count() > 0;
    } catch (const mu::Error&) {
        return false;
    }
}

bool MainWindow::require_doc() {
    if (session().has_document())
        return true;
    QMessageBox::information(this, brand::APP_NAME, "Önce bir PDF açın.");
    return false;
}

bool MainWindow::run_op(const QString& success, const Operation& operation, bool structural) {
    std::string result;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        result = session().mutate(operation);
    } catch (const Cancelled&) {
        QApplication::restoreOverrideCursor();
        return false;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        std::cerr << "İşlem tamamlanamadı: " << e.what() << std::endl;
        QMessageBox::warning(this, brand::APP_NAME, QString("İşlem tamamlanamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    QApplication::restoreOverrideCursor();

    hits().clear();
    hit_index() = -1;
    _query().clear();
    search_label->clear();
    _clear_render_caches();
    refresh_view(structural);

    QString message = success;
    if (result == "overflow")
        message += " Paragraf sonraki bloğun üstüne taştı.";
    else if (result == "squeezed")
        message += " Satır aralığı sonraki bloğa sığacak şekilde sıkıştırıldı.";
    if (!session().undo_note().empty())
        message += " " + QString::fromStdString(session().undo_note());
    _show_status(message, 7000);
    return true;
}

void MainWindow::refresh_view(bool structural) {
    if (!has_pages()) {
        set_page_index(0);
        viewer->show_empty();
        thumbs->clear();
        bookmarks->clear();
        _thumb_ready.clear();
        clear_selection();
        update_chrome();
        _sync_doc_tabs();
        return;
    }
    const int count = session().doc().page_count();
    set_page_index(std::clamp(page_index(), 0, count - 1));
    render_page();
    if (structural || thumbs->count() != count) {
        refresh_thumbs();
    } else {
        refresh_one_thumb(page_index());
        _ensure_visible_thumbs();
    }
    refresh_bookmarks();
    clear_selection();
    update_chrome();
    _sync_doc_tabs();
}

void MainWindow::update_chrome() {
    const bool present = has_pages();
    for (QObject* object : doc_widgets) {
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->setEnabled(present);
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setEnabled(present);
    }
    update_title();
    if (!present) {
        info_label->setText("Belge açık değil.");
        page_spin->setEnabled(false);
        page_total->setText("/ 0");
        return;
    }
    const int count = session().doc().page_count();
    page_spin->setEnabled(true);
    {
        QSignalBlocker block(page_spin);
        page_spin->setMaximum(count);
        page_spin->setValue(page_index() + 1);
    }
    zoom_label->setText(QString::number(static_cast<long long>(std::nearbyint(zoom() * 100))) + "%");
    const auto page = engine::page_geometry(session().doc(), page_index());
    auto mm = [](double points) { return QString::number(static_cast<long long>(std::nearbyint(points / 72 * 25.4))); };
    QStringList lines{file_name_of(session()), QString("Sayfa %1 / %2").arg(page_index() + 1).arg(count),
                      mm(page.width) + " × " + mm(page.height) + " mm"};
    if (!session().undo_note().empty())
        lines << QString::fromStdString(session().undo_note());
    info_label->setText(lines.join("\n"));
    page_total->setText(QString("/ %1").arg(count));
}

void MainWindow::update_title() {
    const QString product = QString("%1 %2").arg(brand::APP_NAME, brand::VERSION);
    if (!session().has_document()) {
        setWindowTitle(product);
        return;
    }
    setWindowTitle(file_name_of(session()) + (session().dirty() ? " •" : "") + " — " + product);
}

void MainWindow::undo() { _step_history(true); }
void MainWindow::redo() { _step_history(false); }

void MainWindow::_step_history(bool back) {
    if (!session().has_document())
        return;
    try {
        back ? session().undo() : session().redo();
    } catch (const std::exception& e) {
        _show_status(QString::fromUtf8(e.what()), 3000);
        return;
    }
    refresh_view(true);
}

void MainWindow::_show_status(const QString& text, int ms) { status->showMessage(text, ms); }

}  // namespace velumo::app
