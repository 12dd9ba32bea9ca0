// Velumo Pro: start-up in the order the product needs: names, look, window, terms, then files.

#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimer>

#include <clocale>

#include "common/barrier.h"
#include "common/wait_cursor.h"
#include "controller/engine_runtime.h"
#include "core/brand.h"
#include "core/paths.h"
#include "dialogs/terms_dialogs.h"
#include "main_window.h"
#include "start_arguments.h"
#include "theme.h"
#include "translations.h"
#include "velumo_app.h"

namespace {

// Starts from the current palette, so roles not listed keep their colours. The two-argument
// setColor() writes all colour groups, so a listed role has one colour for active, inactive and
// disabled widgets.
void apply_light_palette(QApplication& app) {
    QPalette palette = app.palette();
    const std::pair<QPalette::ColorRole, const char*> colours[] = {
        {QPalette::Window, "#f7f8fa"},
        {QPalette::WindowText, "#1c2430"},
        {QPalette::Base, "#ffffff"},
        {QPalette::AlternateBase, "#f4f6f9"},
        {QPalette::Text, "#1c2430"},
        {QPalette::Button, "#f7f8fa"},
        {QPalette::ButtonText, "#1c2430"},
        {QPalette::Highlight, "#c41e3a"},
        {QPalette::HighlightedText, "#ffffff"},
        {QPalette::PlaceholderText, "#6b7280"},
    };
    for (const auto& [role, colour] : colours)
        palette.setColor(role, QColor(colour));
    app.setPalette(palette);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velumo;
    // Declared before the application object so that it is in place while that object is
    // constructed; restore() follows directly after.
    app::TurkishSystemLocale turkish_locale;
    app::VelumoApp application(argc, argv);
    turkish_locale.restore();
    // Qt has just set the numeric locale to the user's; PDF syntax needs decimal points.
    std::setlocale(LC_NUMERIC, "C");
    // Declared after the application and before the window, so it is destroyed after the window
    // and before the application.
    app::EngineRuntime engine;

    // The names are set before the window is made, because its constructor opens a default
    // QSettings, which finds its storage by the organization and application names.
    application.setApplicationName(brand::APP_NAME);
    application.setApplicationVersion(brand::VERSION);
    application.setOrganizationName(brand::ORG_NAME);
    app::install_qt_translations(application);
    // Wayland finds the window's icon through the installed desktop entry of this name.
    application.setDesktopFileName(VELUMO_DESKTOP_ID);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    application.styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    application.setStyle(QStyleFactory::create("Fusion"));
    application.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    apply_light_palette(application);
    application.setStyleSheet(app::STYLESHEET);
    const QString icon = QString::fromStdString(paths::icon_file().string());
    const bool has_icon = QFile::exists(icon);
    if (has_icon)
        application.setWindowIcon(QIcon(icon));

    app::MainWindow window;
    if (has_icon)
        window.setWindowIcon(QIcon(icon));
    // The lambda holds the window by reference; with the window as the receiver, the connection
    // ends when the window does.
    QObject::connect(&application, &app::VelumoApp::openRequested, &window,
                     app::guarded(&window, [&window](const QString& target) { window.open_external_target(target); }));
    // If the terms are not accepted, the program ends with exit code 0 before the window is shown
    // or a file is opened.
    if (!app::ask_terms_acceptance(&window))
        return 0;
    window.show_fitted();
    app::WaitCursor::prepare();
    // The timer needs a running event loop to fire. The window is its context object, so the check
    // is dropped if the window is gone before the 1.2 seconds are over.
    QTimer::singleShot(1200, &window, app::guarded(&window, [&window] { window.check_updates(true); }));
    // Each target runs behind a barrier of its own, so one that throws does not keep the next from
    // being opened.
    for (const QString& target : app::file_arguments(application.arguments()))
        app::barrier(&window, [&] { window.open_external_target(target); });  // each in a tab of its own
    return application.exec();
}
