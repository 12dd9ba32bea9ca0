// velumo-cli extract FILE --ranges TEXT -o OUT: the pages of a range text, in its order, as a new
// document. A protected FILE gives an OUT with the same protection.

#include "command.h"
#include "engine/base/page_ranges.h"
#include "engine/pages/new_documents.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    std::string text = args.require("ranges");
    args.require("o");
    Session session;
    open_input(args, session);
    const mu::Document& doc = session.doc();
    mu::Document pages = engine::extract_pages(doc, engine::parse_ranges(text, doc.page_count()));
    return write_new_document(args, std::move(pages), session);
}

}  // namespace

Command extract_command() {
    return {"extract", "extract FILE --ranges \"1-3, 5\" -o OUT", 1, {{"ranges", "o"}, {}}, run};
}

}  // namespace velumo::cli
