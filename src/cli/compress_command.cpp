// velumo-cli compress FILE [--level hafif|orta|guclu] -o OUT: shrinks the document as the
// editor's "PDF küçült" does (orta without --level) and prints its summary line, and a second
// line for the data removed besides the images when there is any.

#include <algorithm>
#include <iostream>

#include "command.h"
#include "core/shrink_levels.h"
#include "engine/compress/compress.h"
#include "input.h"
#include "session/saving.h"

namespace velumo::cli {

namespace {

const ShrinkLevel& level_of(const Args& args) {
    const std::string name = args.value("level").value_or(std::string(DEFAULT_SHRINK_LEVEL.name));
    auto it =
        std::find_if(SHRINK_LEVELS.begin(), SHRINK_LEVELS.end(), [&](const ShrinkLevel& l) { return l.name == name; });
    if (it == SHRINK_LEVELS.end())
        throw UsageError("--level: hafif, orta ya da guclu olmalı.");
    return *it;
}

int run(const Args& args) {
    const ShrinkLevel& level = level_of(args);
    args.require("o");  // reported before any work
    Session session;
    open_input(args, session);
    require_change(session);
    allow_breaking_signatures(args, session);
    const std::uint64_t before = saved_bytes(session).size();
    const engine::ShrinkReport report = session.mutate_breaking_signatures([&](mu::Document& doc) {
        return engine::shrink_document(doc, {level.max_edge, level.quality, level.ppi});
    });
    const std::uint64_t after = write_output(args, session).size();
    std::cout << engine::shrink_summary(before, after, report.images) << "\n";
    if (const std::string removed = engine::removed_data_line(before, after, report); !removed.empty())
        std::cout << removed << "\n";
    return 0;
}

}  // namespace

Command compress_command() {
    return {"compress",
            "compress FILE [--level hafif|orta|guclu] [--break-signatures] -o OUT",
            1,
            {{"level", "o"}, {"break-signatures"}},
            run};
}

}  // namespace velumo::cli
