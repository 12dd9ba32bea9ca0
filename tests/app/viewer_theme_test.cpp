#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <iostream>

#include "app/theme.h"
#include "support/test_paths.h"
#include "viewer/line_editor.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace velumo {
namespace {

// A page image as the renderer hands it over: white paper with a heading and lines of "text".
QImage page_image(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(16, 18, size.width() / 2, 10, QColor("#1c2430"));
    for (int y = 40; y < size.height() - 20; y += 9)
        painter.fillRect(16, y, size.width() - 32 - (y * 7) % 40, 4, QColor("#6b7280"));
    return image;
}

struct Chrome {
    const char* name;
    const QString& sheet;
    const char *viewport, *page, *empty;
};

// Three pages side by side and below: one with its image, one still without (its label shows),
// one with its image and two search hits, the current one orange; the inline editor is open on
// the first page and stays white in the dark theme.
TEST(ViewerInTheme, ScreenshotsShowPagesOverlaysAndChrome) {
    const Chrome themes[] = {
        {"light", app::STYLESHEET, app::VIEWPORT_BG_LIGHT, app::PAGE_BG_LIGHT, app::EMPTY_BG_LIGHT},
        {"dark", app::DARK_STYLESHEET, app::VIEWPORT_BG_DARK, app::PAGE_BG_DARK, app::EMPTY_BG_DARK},
    };
    const auto folder = test::scratch_dir();
    for (const Chrome& theme : themes) {
        qApp->setStyleSheet(theme.sheet);
        viewer::Viewer viewer;
        viewer.resize(600, 560);
        viewer.set_chrome_colors(theme.viewport, theme.page, theme.empty);
        const double zoom = 0.6;
        viewer.set_document(
            viewer::build_page_layout(std::vector<QSizeF>(3, QSizeF(300, 400)), zoom, true, true, false, false, 0),
            zoom);
        viewer.set_page_pixmap(0, page_image({180, 240}));
        viewer.set_page_pixmap(2, page_image({180, 240}),
                               QList<viewer::OverlayRecord>{{20, 60, 150, 75, true}, {20, 120, 200, 135, false}});
        viewer.begin_line_edit(QRectF(20, 300, 240, 30), "Düzenlenen paragraf", 11, 0, 0);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        const QImage image = viewer.grab().toImage();
        const auto file = folder / (std::string("viewer-") + theme.name + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
        std::cout << "screenshot: " << file.string() << "\n";

        // Canvas 402 wide, centred: x 99 to 500. Pages 180 x 240 at (12, 12), (198, 12), (12, 258).
        const QPoint canvas = viewer.canvas()->pos();
        ASSERT_EQ(canvas, QPoint(99, 0));
        auto at = [&](int x, int y) { return image.pixelColor(canvas + QPoint(x, y)); };
        EXPECT_EQ(image.pixelColor(40, 300), QColor(theme.viewport)) << theme.name;
        EXPECT_EQ(at(5, 300), QColor(theme.empty)) << theme.name;
        EXPECT_EQ(image.pixelColor(40, 300), at(5, 300)) << theme.name << ": one tone beside and behind the pages";
        EXPECT_EQ(at(198 + 5, 12 + 5), QColor(theme.page)) << theme.name;
        EXPECT_EQ(at(12 + 5, 258 + 5), QColor("white")) << theme.name;
        // The orange hit over the white paper between two lines of the image.
        const QColor hit = at(12 + 18, 258 + 37);  // page point (30, 61.7)
        EXPECT_EQ(hit.red(), 255) << theme.name;
        EXPECT_LT(hit.blue(), 200) << theme.name;
        // The editor: border and white field in both themes.
        const QRect editor = viewer.canvas()->line_editor()->geometry();
        EXPECT_EQ(at(editor.left(), editor.center().y()), QColor("#c41e3a")) << theme.name;
        EXPECT_EQ(at(editor.right() - 4, editor.bottom() - 2), QColor("#ffffff")) << theme.name;
        EXPECT_FALSE(viewer.canvas()->line_editor()->verticalScrollBar()->isVisible()) << theme.name;
    }
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace velumo
