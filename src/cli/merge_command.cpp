// velumo-cli merge FILE OTHER... [--after N] -o OUT: every page of each OTHER, in the order given,
// after the last page of FILE (or after page N; 0 puts them first), as the window's merge does:
// their annotations, fields, page labels and outline come along, each file's outline under one
// bookmark named after the file. A protected OTHER is opened with VELUMO_PASSWORD.

#include <filesystem>

#include "command.h"
#include "core/errors.h"
#include "input.h"
#include "operations/page_operations.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    args.require("o");
    std::vector<OpenedFile> others;
    for (std::size_t i = 1; i < args.positionals().size(); ++i)
        others.push_back(open_document(args, args.positional(i), DocumentPassword::environment));
    std::vector<ops::InsertedDocument> inserted;
    for (std::size_t i = 0; i < others.size(); ++i)
        inserted.push_back({others[i].doc, std::filesystem::path(args.positional(i + 1)).stem().string()});
    return edit_file(args, [&](mu::Document& doc) {
        const std::optional<int> after =
            args.value("after") ? std::optional(args.integer_in("after", 0, 0, doc.page_count())) : std::nullopt;
        ops::insert_documents(doc, inserted, after);
    });
}

}  // namespace

Command merge_command() {
    return {"merge", "merge FILE OTHER... [--after N] -o OUT", 2, {{"after", "o"}, {}}, run, true};
}

}  // namespace velumo::cli
