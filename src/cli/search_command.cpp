// velumo-cli search FILE QUERY: one hit per line, "page x0 y0 x1 y1" with the page from 1.

#include <iostream>

#include "command.h"
#include "engine/text/search.h"
#include "input.h"
#include "output.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    Session session;
    open_input(args, session);
    for (const SearchHit& hit : engine::search_document(session.doc(), args.positional(1)))
        std::cout << hit.page + 1 << ' ' << format_number(hit.rect.x0) << ' ' << format_number(hit.rect.y0) << ' '
                  << format_number(hit.rect.x1) << ' ' << format_number(hit.rect.y1) << '\n';
    return 0;
}

}  // namespace

Command search_command() { return {"search", "search FILE QUERY", 2, {}, run}; }

}  // namespace velumo::cli
