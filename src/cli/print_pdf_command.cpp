// velumo-cli print-pdf FILE -o OUT.pdf: the document printed through Qt's printer into a PDF file,
// with the editor's print drawing and the printer's default settings, so printing can be checked
// without a printer.

#include <QGuiApplication>
#include <QPrinter>

#include <clocale>
#include <filesystem>

#include "command.h"
#include "input.h"
#include "print/pdf_printing.h"

namespace velumo::cli {

namespace {

// Qt's own notices stay off standard error, which carries the command's one line on failure.
struct QuietQt {
    QuietQt() {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
};

// Qt's printer needs a GUI application; this command never shows a window.
class OffscreenGui {
public:
    OffscreenGui() : app_(argc_, argv_) {
        // Qt takes the user's numeric locale; PDF numbers must not get a decimal comma.
        std::setlocale(LC_NUMERIC, "C");
    }

private:
    char name_[11] = "velumo-cli";
    char option_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, option_, platform_, nullptr};
    int argc_ = 3;
    QuietQt quiet_;
    QGuiApplication app_;
};

int run(const Args& args) {
    const std::filesystem::path out = args.require("o");
    Session session;
    open_input(args, session);
    require_printing(session);
    OffscreenGui gui;
    QPrinter printer;
    print::print_to_pdf_file(printer, session.doc(), out);
    return 0;
}

}  // namespace

Command print_pdf_command() { return {"print-pdf", "print-pdf FILE -o OUT.pdf", 1, {{"o"}, {}}, run}; }

}  // namespace velumo::cli
