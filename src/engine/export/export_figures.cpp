// Figures drawn with vector paths: where many paths lie together with only short labels among
// them.

#include <algorithm>

#include "detail/export_story.h"
#include "detail/groups.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

// Paths this close together belong to one drawing.
constexpr double REACH = 4;
constexpr std::size_t MIN_PATHS = 8;
constexpr double MIN_SIDE = 30;
// Text among the paths is labels: lines this short, or set small; a drawing holding a few lines
// of text in reading size (a shaded box behind a paragraph) is no figure.
constexpr int MAX_LABEL = 40;
constexpr double MIN_READING_SIZE = 6;
constexpr int PROSE_LINES = 3;
// A path covering most of the page is its background.
constexpr double BACKGROUND = 0.6;

Rect grown(const Rect& r, double by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// Groups of paths that touch one another, as (box, number of paths).
std::vector<std::pair<Rect, std::size_t>> drawings(std::vector<Rect> paths) {
    std::sort(paths.begin(), paths.end(), [](const Rect& a, const Rect& b) { return a.x0 < b.x0; });
    _Groups touching(paths.size());
    for (std::size_t a = 0; a < paths.size(); ++a)
        for (std::size_t b = a + 1; b < paths.size() && paths[b].x0 <= paths[a].x1 + 2 * REACH; ++b)
            if (grown(paths[a], REACH).overlaps(paths[b]))
                touching.join(a, b);
    std::vector<std::pair<Rect, std::size_t>> groups(paths.size(), {Rect{}, 0});
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto& group = groups[touching.root(i)];
        group.first = group.second == 0 ? paths[i] : group.first.united(paths[i]);
        ++group.second;
    }
    std::erase_if(groups, [](const auto& g) { return g.second == 0; });
    return groups;
}

bool centre_inside(const Rect& r, const Rect& area) { return area.contains({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}); }

}  // namespace

std::vector<Rect> _figure_areas(const std::vector<Rect>& paths, const std::vector<LineRecord>& lines,
                                const std::vector<Rect>& tables, const Rect& page) {
    std::vector<Rect> kept;
    for (const Rect& path : paths)
        if (path.area() < BACKGROUND * page.area() &&
            std::none_of(tables.begin(), tables.end(), [&](const Rect& t) { return centre_inside(path, grown(t, 2)); }))
            kept.push_back(path);
    std::vector<Rect> figures;
    for (const auto& [box, count] : drawings(kept)) {
        if (count < MIN_PATHS || box.width() < MIN_SIDE || box.height() < MIN_SIDE)
            continue;
        Rect area = box;
        int prose = 0;
        // Labels standing at the drawing's edges (axis titles, a legend) belong to it.
        for (const LineRecord& line : lines) {
            const Rect& r = line.bbox;
            if (!grown(box, line.size).overlaps(r))
                continue;
            if (code_point_count(line.text) > MAX_LABEL && line.size >= MIN_READING_SIZE) {
                prose += centre_inside(r, box) ? 1 : 0;
                continue;
            }
            area = area.united(r);
        }
        if (prose < PROSE_LINES)
            figures.push_back(area);
    }
    return figures;
}

}  // namespace velumo::engine
