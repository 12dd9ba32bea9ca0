// velumo-cli rotate FILE --delta D [--pages TEXT] -o OUT: turns the pages (every page without
// --pages) by D degrees, a multiple of 90; positive turns clockwise.

#include <numeric>

#include "command.h"
#include "engine/base/page_ranges.h"
#include "engine/pages/pages.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    int delta = args.integer("delta");
    return edit_file(args, [&](mu::Document& doc) {
        std::vector<int> pages;
        if (auto text = args.value("pages")) {
            pages = engine::parse_ranges(*text, doc.page_count());
        } else {
            pages.resize(static_cast<std::size_t>(doc.page_count()));
            std::iota(pages.begin(), pages.end(), 0);
        }
        engine::rotate_pages(doc, pages, delta);
    });
}

}  // namespace

Command rotate_command() {
    return {"rotate", "rotate FILE --delta 90|-90|180 [--pages \"1-3, 5\"] -o OUT", 1, {{"delta", "pages", "o"}, {}}, run};
}

}  // namespace velumo::cli
