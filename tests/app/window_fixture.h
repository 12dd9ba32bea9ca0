#pragma once
// A shown main window for tests, with helpers to open files and act on pages as a user does.

#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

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
#include "viewer/viewer.h"

namespace velumo::test {

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void open(const std::filesystem::path& path);
    QString status() const { return window->status->currentMessage(); }
    // Where a page point (PDF points) is on the canvas, in logical pixels.
    QPointF on_canvas(int page, double x, double y) const;
    QWidget* canvas() const { return window->viewer->canvas(); }
    // Searches for `query` as Return (or, backwards, Shift+Return) in the search field does; a new
    // query is searched off the window's thread, and this waits for the end of it.
    void search_for(const QString& query, bool forward = true);

    std::unique_ptr<app::MainWindow> window;
};

std::filesystem::path fixture(const char* name);
// A PDF file of `pages` A4 pages, each with its number as text.
std::filesystem::path pdf_file(const std::filesystem::path& dir, const std::string& name, int pages);

}  // namespace velumo::test
