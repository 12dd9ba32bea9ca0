#pragma once
// A shown main window for tests, with helpers to open files and act on pages as a user does.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>

#include "commands/file_commands.h"
#include "commands/mode_commands.h"
#include "commands/page_commands.h"
#include "commands/render_commands.h"
#include "commands/search_commands.h"
#include "commands/tab_commands.h"
#include "commands/view_commands.h"
#include "controller/document_controller.h"
#include "controller/page_images.h"
#include "main_window.h"
#include "session/docstate.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"

namespace velumo::test {

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void open(const std::filesystem::path& path);
    QString status() const { return window->statusBar()->currentMessage(); }
    // A part of the window by its object name; fails the test when there is none.
    template <class T>
    T* part(const char* name) const {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no part named " << name;
        return found;
    }
    // The parts the tests look at most.
    viewer::Viewer* viewer() const { return part<viewer::Viewer>("viewer"); }
    app::ThumbnailList* thumbs() const { return part<app::ThumbnailList>("thumbnails"); }
    QTabBar* doc_tabs() const { return part<QTabBar>("docTabs"); }
    QLineEdit* search_edit() const { return part<QLineEdit>("searchField"); }
    QLabel* search_label() const { return part<QLabel>("searchPosition"); }
    QLabel* info_label() const { return part<QLabel>("documentInfo"); }
    QTabWidget* ribbon() const { return part<QTabWidget>("ribbon"); }
    QToolButton* more_button() const { return part<QToolButton>("moreButton"); }
    QLabel* zoom_label() const { return part<QLabel>("zoomLabel"); }
    QSpinBox* page_spin() const { return part<QSpinBox>("pageNumber"); }
    QLabel* page_total() const { return part<QLabel>("pageTotal"); }
    // The side panel's selection box: the object's name, its value's controls, the apply button.
    QGroupBox* selection_box() const { return part<QGroupBox>("selectionBox"); }
    QLabel* selection_name() const { return part<QLabel>("selectionName"); }
    QLineEdit* selection_value() const { return part<QLineEdit>("selectionValue"); }
    QCheckBox* selection_check() const { return part<QCheckBox>("selectionCheck"); }
    QComboBox* selection_choice() const { return part<QComboBox>("selectionChoice"); }
    QPushButton* selection_apply() const { return part<QPushButton>("selectionApply"); }
    // The side panel's line on what the current mode does.
    QLabel* mode_help() const {
        return part<QWidget>("sideInner")->findChild<QLabel*>("muted", Qt::FindDirectChildrenOnly);
    }
    // Where a page point (PDF points) is on the canvas, in logical pixels.
    QPointF on_canvas(int page, double x, double y) const;
    QWidget* canvas() const { return viewer()->canvas(); }
    // Searches for `query` as Return (or, backwards, Shift+Return) in the search field does; a new
    // query is searched off the window's thread, and this waits for the end of it.
    void search_for(const QString& query, bool forward = true);

    std::unique_ptr<app::MainWindow> window;
};

std::filesystem::path fixture(const char* name);
// A PDF file of `pages` A4 pages, each with its number as text.
std::filesystem::path pdf_file(const std::filesystem::path& dir, const std::string& name, int pages);

}  // namespace velumo::test
