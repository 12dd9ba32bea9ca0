// Test entry for the application's windows: a QApplication (offscreen unless another platform is
// chosen) with the program's names, a MuPDF context and the image library, the C numeric locale,
// and a settings store of this test process's own (ctest runs tests side by side), empty at start.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <clocale>

#include "core/brand.h"
#include "engine/images/images.h"
#include "mupdf/context.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings_home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings_home.path()));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName(velumo::brand::APP_NAME);
    app.setOrganizationName(velumo::brand::ORG_NAME);
    QSettings().clear();
    velumo::mu::Context mupdf;
    velumo::engine::images::start_library();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
