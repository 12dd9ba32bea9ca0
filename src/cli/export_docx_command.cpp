// velumo-cli export-docx FILE -o OUT.docx: a Word file rebuilt from the pages' paragraphs and
// pictures; ".docx" is appended when missing.

#include "command.h"
#include "engine/export/export_docx.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const std::string out = output_with_extension(args, ".docx");
    Session session;
    open_input(args, session);
    require_copying(session);
    engine::export_docx(session.doc(), out);
    return 0;
}

}  // namespace

Command export_docx_command() { return {"export-docx", "export-docx FILE -o OUT.docx", 1, {{"o"}, {}}, run}; }

}  // namespace velumo::cli
