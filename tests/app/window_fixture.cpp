/*
 * Opens a fresh main window for a test and closes it afterwards, and supplies the waits that tests
 * need because opening and searching finish in the event loop. Settings are cleared before the
 * window is built, so that nothing stored by an earlier test shapes it.
 */
#include "window_fixture.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>

#include "controller/background_search.h"
#include "core/atomic_write.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::test {

void WindowTest::SetUp() {
    QSettings().clear();
    window = std::make_unique<app::MainWindow>();
    window->resize(1280, 820);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void WindowTest::TearDown() {
    for (int i = 0; i < window->controller().doc_count(); ++i)
        window->controller().doc_at(i).session.set_dirty(false);  // nothing to ask on close
    window->close();
    window.reset();
}

void WindowTest::open(const std::filesystem::path& path) {
    window->files().open_path(QString::fromStdString(path.string()));
    QCoreApplication::processEvents();  // the fit to width that opening queued
}

void WindowTest::search_for(const QString& query, bool forward) {
    app::BackgroundSearch& search = window->controller().search();
    // The spy must exist before the search starts, or a quick end would be missed. The loop stops
    // once the search has no owner, or when ten seconds pass without the signal, which the check
    // after it then reports.
    QSignalSpy ended(&search, &app::BackgroundSearch::ended);
    search_edit()->setText(query);
    window->search().run_search(forward);
    while (search.owner() && ended.wait(10'000)) {
    }
    EXPECT_EQ(search.owner(), nullptr) << "the search of " << query.toStdString() << " ended";
}

// Scales the point by the zoom and adds the slot's corner: x 100 at zoom 0.5 in a slot at 12 gives
// 62.
QPointF WindowTest::on_canvas(int page, double x, double y) const {
    for (const auto& slot : viewer()->canvas()->page_slots())
        if (slot.index == page)
            return {slot.x + x * window->controller().view().zoom, slot.y + y * window->controller().view().zoom};
    ADD_FAILURE() << "page " << page << " has no slot";
    return {};
}

std::filesystem::path fixture(const char* name) { return shared_dir() / "fixtures-tr" / name; }

std::filesystem::path pdf_file(const std::filesystem::path& dir, const std::string& name, int pages) {
    std::vector<PageSpec> specs;
    for (int i = 0; i < pages; ++i)
        specs.push_back({595, 842, "BT /F1 24 Tf 72 700 Td (Sayfa " + std::to_string(i + 1) + ") Tj ET"});
    auto path = dir / name;
    write_file_atomically(path, bytes_of(make_document(specs)));
    return path;
}

}  // namespace velumo::test
