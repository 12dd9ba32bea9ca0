// velumo-cli sanitize FILE [--keep KINDS] -o OUT: removes what a reader does not see and prints
// what went, a line per kind ("Gizli metin: 27"). KINDS, separated by commas, stay: metadata,
// javascript, attachments, layers, comments, forms, hidden-text, thumbnails, private-data, links;
// without --keep, comments and form data stay.

#include <iostream>
#include <set>
#include <sstream>

#include "command.h"
#include "engine/privacy/hidden_information.h"
#include "input.h"

namespace velumo::cli {

namespace {

std::set<engine::HiddenKind> removed_kinds(const Args& args) {
    std::set<engine::HiddenKind> removed;
    const auto keep = args.value("keep");
    for (engine::HiddenKind kind : engine::kHiddenKinds)
        if (keep || engine::removed_by_default(kind))
            removed.insert(kind);
    if (!keep)
        return removed;
    std::istringstream names(*keep);
    for (std::string name; std::getline(names, name, ',');) {
        if (name.empty())
            continue;
        auto kind = engine::hidden_kind_named(name);
        if (!kind)
            throw UsageError("Bilinmeyen tür: " + name +
                             " (metadata, javascript, attachments, layers, comments, forms, hidden-text, thumbnails, "
                             "private-data, links)");
        removed.erase(*kind);
    }
    return removed;
}

int run(const Args& args) {
    const std::set<engine::HiddenKind> kinds = removed_kinds(args);
    args.require("o");
    Session session;
    open_input(args, session);
    require_change(session);
    // What it removes would stay inside a signed file's signed bytes.
    allow_breaking_signatures(args, session);
    const auto removed =
        session.mutate_breaking_signatures([&](mu::Document& doc) { return engine::remove_hidden(doc, kinds); });
    write_output(args, session);
    if (removed.empty())
        std::cout << "Gizli bilgi bulunamadı.\n";
    for (const engine::HiddenCount& item : removed)
        std::cout << engine::hidden_label(item.kind) << ": " << item.count << '\n';
    return 0;
}

}  // namespace

Command sanitize_command() {
    return {"sanitize",
            "sanitize FILE [--keep comments,forms,...] [--break-signatures] -o OUT",
            1,
            {{"keep", "o"}, {"break-signatures"}},
            run};
}

}  // namespace velumo::cli
