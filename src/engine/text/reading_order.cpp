/*
 * Orders boxes by cutting them recursively, handling them as indices into the caller's list. A
 * group is split at its widest gutter, left part before right. If no gutter runs through the whole
 * group, it falls into horizontal bands, which are joined into stretches with common columns and
 * then read in turn. A group with neither cut is sorted by top edge and then by left edge.
 */
#include "reading_order.h"

#include <algorithm>
#include <optional>

namespace velumo::engine {

namespace {

// Boxes that touch or overlap by a hair (a line's box reaching a point into the gutter) are apart.
constexpr double SLACK = 1.0;

struct Gutter {
    double x0 = 0;
    double x1 = 0;
    double width() const { return x1 - x0; }
};

using Members = std::vector<std::size_t>;

class Cutter {
public:
    // The default line height of 12 asks for gutters at least 6 wide and treats columns as level
    // when their ends differ by 24 or less. The boxes are held by reference and must outlive the
    // cutter.
    Cutter(const std::vector<Rect>& boxes, double line_height)
        : boxes_(boxes), min_gutter_(0.5 * line_height), level_(2 * line_height) {}

    void read(Members members, std::vector<std::size_t>& out) const {
        if (members.size() <= 1) {
            out.insert(out.end(), members.begin(), members.end());
            return;
        }
        if (const auto gutter = widest(gutters(members))) {
            Members left, right;
            for (std::size_t i : members)
                (boxes_[i].x1 <= gutter->x0 + SLACK ? left : right).push_back(i);
            read(std::move(left), out);
            read(std::move(right), out);
            return;
        }
        std::vector<Members> bands = this->bands(members);
        if (bands.size() == 1) {
            std::sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
                return boxes_[a].y0 != boxes_[b].y0 ? boxes_[a].y0 < boxes_[b].y0 : boxes_[a].x0 < boxes_[b].x0;
            });
            out.insert(out.end(), members.begin(), members.end());
            return;
        }
        // Bands that all shared a gutter would have been split by it above, so the stretches are
        // smaller groups and the recursion ends.
        for (Members& stretch : stretches(std::move(bands)))
            read(std::move(stretch), out);
    }

private:
    // Stretches of x no member covers, between members.
    std::vector<Gutter> gutters(const Members& members) const {
        std::vector<std::pair<double, double>> spans;
        // Insetting both sides makes a gutter measure two wider than the bare gap: boxes ending at
        // 300 and starting at 304 leave 299 to 305, which is just enough at a line height of 12.
        for (std::size_t i : members)
            spans.push_back({boxes_[i].x0 + SLACK, boxes_[i].x1 - SLACK});
        std::sort(spans.begin(), spans.end());
        std::vector<Gutter> found;
        double covered = spans.front().second;
        for (const auto& [x0, x1] : spans) {
            if (x0 > covered && x0 - covered >= min_gutter_)
                found.push_back({covered, x0});
            // The furthest right edge so far, not the latest one, so a narrow box inside a wide
            // one opens no false gutter. The list must not be empty.
            covered = std::max(covered, x1);
        }
        return found;
    }

    static std::optional<Gutter> widest(const std::vector<Gutter>& gutters) {
        if (gutters.empty())
            return std::nullopt;
        return *std::max_element(gutters.begin(), gutters.end(),
                                 [](const Gutter& a, const Gutter& b) { return a.width() < b.width(); });
    }

    // The members in bands from top to bottom, apart where white space runs across.
    std::vector<Members> bands(Members members) const {
        std::sort(members.begin(), members.end(),
                  [&](std::size_t a, std::size_t b) { return boxes_[a].y0 < boxes_[b].y0; });
        std::vector<Members> found{{members.front()}};
        double covered = boxes_[members.front()].y1;
        for (std::size_t k = 1; k < members.size(); ++k) {
            const Rect& box = boxes_[members[k]];
            // No slack applies here: a box whose top equals the lowest bottom so far starts a new
            // band. Because that bottom is a running maximum, a tall box holds the shorter ones
            // beside it in its band.
            if (box.y0 >= covered)
                found.emplace_back();
            found.back().push_back(members[k]);
            covered = std::max(covered, box.y1);
        }
        return found;
    }

    double bottom(const Members& members, bool left_of, const Gutter& gutter) const {
        double low = -1e300;
        for (std::size_t i : members)
            if ((boxes_[i].x1 <= gutter.x0 + SLACK) == left_of)
                low = std::max(low, boxes_[i].y1);
        return low;
    }

    // Bands joined into stretches of columns: a band joins the stretch above when they share a
    // gutter, or when all of it lies beside the gutter under the stretch's longer column.
    std::vector<Members> stretches(std::vector<Members> bands) const {
        std::vector<Members> found;
        std::optional<Gutter> shared;
        for (Members& band : bands) {
            const std::vector<Gutter> own = gutters(band);
            if (!found.empty() && shared) {
                std::optional<Gutter> common;
                for (const Gutter& g : own) {
                    // The overlap of the two gutters: 290 to 320 with 300 to 330 gives 300 to 320.
                    const Gutter both{std::max(g.x0, shared->x0), std::min(g.x1, shared->x1)};
                    if (both.width() >= min_gutter_ && (!common || both.width() > common->width()))
                        common = both;
                }
                if (common) {
                    found.back().insert(found.back().end(), band.begin(), band.end());
                    // Narrowing to the overlap means later bands are tested against white space
                    // that is free through the whole stretch.
                    shared = common;
                    continue;
                }
                if (own.empty() && runs_on(found.back(), band, *shared)) {
                    found.back().insert(found.back().end(), band.begin(), band.end());
                    continue;
                }
            }
            // Empty for a band without a gutter, such as a title across the page; the next band
            // then starts a stretch of its own.
            shared = widest(own);
            found.push_back(std::move(band));
        }
        return found;
    }

    // Whether a band without columns of its own goes on with the longer column of the stretch.
    bool runs_on(const Members& stretch, const Members& band, const Gutter& gutter) const {
        const bool all_left =
            std::all_of(band.begin(), band.end(), [&](std::size_t i) { return boxes_[i].x1 <= gutter.x0 + SLACK; });
        const bool all_right =
            std::all_of(band.begin(), band.end(), [&](std::size_t i) { return boxes_[i].x0 >= gutter.x1 - SLACK; });
        if (!all_left && !all_right)
            return false;
        const double own_side = bottom(stretch, all_left, gutter);
        const double other_side = bottom(stretch, !all_left, gutter);
        // With a level of 24, a left column ending at 700 beside a right one ending at 640 takes
        // in a left-hand band below, so it is read before the right column. If the right one ends
        // at 690, the band starts a new stretch.
        return own_side - other_side > level_;
    }

    const std::vector<Rect>& boxes_;
    double min_gutter_;
    double level_;
};

}  // namespace

std::vector<std::size_t> reading_order(const std::vector<Rect>& boxes, double line_height) {
    Members all;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        all.push_back(i);
    std::vector<std::size_t> order;
    order.reserve(boxes.size());
    Cutter(boxes, line_height).read(std::move(all), order);
    return order;
}

}  // namespace velumo::engine
