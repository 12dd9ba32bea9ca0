// Test entry for the application's windows: a QApplication (offscreen unless another platform is
// chosen) with the program's names, a MuPDF context and the image library, the C numeric locale,
// and a settings store of the tests' own that starts empty.

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <clocale>

#include "core/brand.h"
#include "engine/images.h"
#include "mupdf/context.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName(velumo::brand::APP_NAME);
    app.setOrganizationName(velumo::brand::ORG_NAME);
    QSettings().clear();
    velumo::mu::Context mupdf;
    velumo::engine::images::ImageLibrary images(argv[0]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
