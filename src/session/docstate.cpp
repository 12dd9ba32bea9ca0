/*
 * Derives the tab's title from its session on each call, and puts its view back to the start.
 */
#include "docstate.h"

#include <filesystem>

namespace velumo {

std::string DocState::title() const {
    if (is_empty())
        return "Boş";
    const auto& path = session.path();
    // Only the last part is shown: "/a/b.pdf" gives "b.pdf".
    std::string name = path ? std::filesystem::path(*path).filename().string() : std::string("Adsız");
    if (session.dirty())
        name += " •";
    return name;
}

void DocState::reset_view() {
    page_index = 0;
    hits.clear();
    hit_index = -1;
    query.clear();
    selection.reset();
    line_edit.reset();
    scroll_x = 0;
    scroll_y = 0;
}

}  // namespace velumo
