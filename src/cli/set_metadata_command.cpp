// velumo-cli set-metadata FILE [--title T] [--author A] [--subject S] [--keywords K] -o OUT: the
// document information entries given are set, an empty value removes its entry, and the others
// (dates included) stay as they are.

#include "command.h"
#include "engine/document/document_metadata.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const engine::MetadataEdits edits{args.value("title"), args.value("author"), args.value("subject"),
                                      args.value("keywords")};
    return edit_file(args, [&](mu::Document& doc) { engine::update_metadata(doc, edits); });
}

}  // namespace

Command set_metadata_command() {
    return {"set-metadata",
            "set-metadata FILE [--title T] [--author A] [--subject S] [--keywords K] -o OUT",
            1,
            {{"title", "author", "subject", "keywords", "o"}, {}},
            run};
}

}  // namespace velumo::cli
