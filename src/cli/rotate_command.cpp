// velumo-cli rotate FILE --delta D [--pages TEXT] -o OUT: turns the pages (every page without
// --pages) by D degrees, a multiple of 90; positive turns clockwise.

#include "command.h"
#include "engine/base/page_ranges.h"
#include "input.h"
#include "operations/page_operations.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    int delta = args.integer("delta");
    return edit_file(args, [&](mu::Document& doc) {
        const std::optional<std::string> text = args.value("pages");
        ops::rotate_pages(doc, text ? std::optional(engine::parse_ranges(*text, doc.page_count())) : std::nullopt,
                          delta);
    });
}

}  // namespace

Command rotate_command() {
    return {
        "rotate", "rotate FILE --delta 90|-90|180 [--pages \"1-3, 5\"] -o OUT", 1, {{"delta", "pages", "o"}, {}}, run};
}

}  // namespace velumo::cli
