// velumo-cli export-png, export-png-all, export-text and export-docx: the document handed out as
// PNG images, plain text or a Word file, named as the editor names them (".png" and ".docx" are
// appended when missing; a text file keeps the name given).

#include <filesystem>

#include "command.h"
#include "core/errors.h"
#include "engine/base/file_kinds.h"
#include "engine/export/export_docx.h"
#include "engine/export/export_png.h"
#include "engine/export/export_text.h"
#include "input.h"

namespace velumo::cli {

namespace {

int export_png(const Args& args) {
    const std::string out = engine::with_extension(args.require("o"), ".png");
    Session session;
    open_input(args, session);
    const mu::Document& doc = session.doc();
    engine::export_png(doc, args.page_index(doc.page_count()), out);
    return 0;
}

int export_png_all(const Args& args) {
    const std::filesystem::path folder = args.require("o");
    Session session;
    open_input(args, session);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder))
        throw Failure("Klasör oluşturulamadı: " + folder.string());
    engine::export_png_all(session.doc(), folder);
    return 0;
}

int export_text(const Args& args) {
    const std::string out = args.require("o");
    Session session;
    open_input(args, session);
    require_copying(session);
    engine::export_text(session.doc(), out);
    return 0;
}

int export_docx(const Args& args) {
    const std::string out = engine::with_extension(args.require("o"), ".docx");
    Session session;
    open_input(args, session);
    require_copying(session);
    engine::export_docx(session.doc(), out);
    return 0;
}

}  // namespace

Command export_png_command() {
    return {"export-png", "export-png FILE --page N -o OUT.png", 1, {{"page", "o"}, {}}, export_png};
}
Command export_png_all_command() {
    return {"export-png-all", "export-png-all FILE -o DIR", 1, {{"o"}, {}}, export_png_all};
}
Command export_text_command() { return {"export-text", "export-text FILE -o OUT", 1, {{"o"}, {}}, export_text}; }
Command export_docx_command() {
    return {"export-docx", "export-docx FILE -o OUT.docx", 1, {{"o"}, {}}, export_docx};
}

}  // namespace velumo::cli
