// velumo-cli print-pdf FILE -o OUT.pdf: the document printed through Qt's printer into a PDF file,
// with the editor's print drawing and the printer's default settings, so printing can be checked
// without a printer.

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryFile>

#include <clocale>
#include <filesystem>

#include "command.h"
#include "core/errors.h"
#include "input.h"
#include "print/page_printing.h"

namespace velumo::cli {

namespace {

// Qt's own notices stay off standard error, which carries the command's one line on failure.
struct QuietQt {
    QuietQt() { qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); }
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
    // The printer writes into a temporary file beside OUT, renamed over it once printing is done.
    QTemporaryFile partial(QString::fromStdString(out.string()) + ".XXXXXX");
    if (!partial.open())
        throw Failure("Geçici dosya oluşturulamadı: " + out.string());
    partial.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    partial.close();
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial.fileName());
        print::print_document(printer, session.doc());
    }
    std::error_code error;
    std::filesystem::rename(partial.fileName().toStdString(), out, error);
    if (error)
        throw Failure("Dosya yerine konamadı: " + out.string() + " (" + error.message() + ")");
    partial.setAutoRemove(false);
    return 0;
}

}  // namespace

Command print_pdf_command() { return {"print-pdf", "print-pdf FILE -o OUT.pdf", 1, {{"o"}, {}}, run}; }

}  // namespace velumo::cli
