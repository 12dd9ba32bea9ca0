// The paragraph under a point (paragraph_at): visual lines grouped by size, weight, left edge and
// baseline rhythm, then cut where real documents end a paragraph without a blank line.

#include <algorithm>
#include <array>
#include <cmath>

#include "detail/text_geometry_steps.h"
#include "engine/base/unicode_text.h"
#include "text_geometry.h"

namespace velumo::engine {

namespace {

// Indices into the lines of one reading frame (sorted by baseline, then left edge).
using Group = std::vector<std::size_t>;

bool same_style(const LineRecord& a, const LineRecord& b) {
    return std::fabs(a.size - b.size) <= 0.6 && a.bold == b.bold;
}

// upper is a first line indented further than the left-edge rule allows (LaTeX, LibreOffice and
// Word indent by 1.5 to 3.5 times the size), directly above lower, which continues it.
bool indents(const LineRecord& upper, const LineRecord& lower) {
    const double indent = upper.bbox.x0 - lower.bbox.x0;
    return upper.origin.y < lower.origin.y && same_style(upper, lower) && _baselines_follow(upper, lower) &&
           indent > std::max(12.0, upper.size) && indent <= 4 * upper.size && upper.bbox.x0 < lower.bbox.x1;
}

// A line that continues a block of lines starting at its own left edge above it.
bool continues_block_above(const std::vector<LineRecord>& lines, std::size_t i) {
    for (std::size_t j = 0; j < lines.size(); ++j)
        if (lines[j].origin.y < lines[i].origin.y && _same_paragraph(lines[j], lines[i]) &&
            _baselines_follow(lines[j], lines[i]))
            return true;
    return false;
}

// The body of a paragraph whose indented first line is `first`: the nearest line below it.
std::optional<std::size_t> body_below(const std::vector<LineRecord>& lines, std::size_t first) {
    if (continues_block_above(lines, first))
        return std::nullopt;
    std::optional<std::size_t> body;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (indents(lines[first], lines[i]) && (!body || lines[i].origin.y < lines[*body].origin.y))
            body = i;
    return body;
}

// The rule's passes from the anchor line: a line joins when it belongs with the anchor and its
// baseline follows one of the group's. With a floor, only lines below it may join.
Group grow(const std::vector<LineRecord>& lines, std::size_t anchor, std::optional<double> floor) {
    std::vector<bool> member(lines.size(), false);
    Group group{anchor};
    member[anchor] = true;
    for (bool added = true; added;) {
        added = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (member[i] || (floor && lines[i].origin.y <= *floor) || !_same_paragraph(lines[i], lines[anchor]))
                continue;
            const bool follows = std::any_of(group.begin(), group.end(),
                                             [&](std::size_t m) { return _baselines_follow(lines[i], lines[m]); });
            if (follows) {
                member[i] = true;
                group.push_back(i);
                added = true;
            }
        }
    }
    return group;
}

void sort_by_baseline(Group& group, const std::vector<LineRecord>& lines) {
    std::sort(group.begin(), group.end());
    std::stable_sort(group.begin(), group.end(),
                     [&](std::size_t a, std::size_t b) { return lines[a].origin.y < lines[b].origin.y; });
}

bool starts_list_item(const LineRecord& line) {
    // Dashes are left out: a wrapped line may start with one.
    static constexpr std::array<char32_t, 11> bullets = {U'\u2022', U'\u25E6', U'\u25AA', U'\u2023',
                                                         U'\u2043', U'\u25CF', U'\u25CB', U'\u25A0',
                                                         U'\u25A1', U'\u25B8', U'\u25BA'};
    const std::u32string text = code_points(trimmed(line.text));
    if (text.empty())
        return false;
    if (std::find(bullets.begin(), bullets.end(), text[0]) != bullets.end())
        return true;
    return (text[0] == U'-' || text[0] == U'*') && text.size() > 1 && is_blank(text[1]);
}

// Smallest baseline step between neighbours of the group (steps too small to be a line pitch,
// such as a raised mark's own line, are not counted).
std::optional<double> line_pitch(const Group& group, const std::vector<LineRecord>& lines, double size) {
    std::optional<double> pitch;
    for (std::size_t k = 1; k < group.size(); ++k) {
        const double step = lines[group[k]].origin.y - lines[group[k - 1]].origin.y;
        if (step >= 0.55 * size && (!pitch || step < *pitch))
            pitch = step;
    }
    return pitch;
}

// Documents also end paragraphs with extra space smaller than a blank line (LibreOffice, groff),
// or start one with a list bullet. The group is cut there; the part holding the hit line stays.
Group run_holding(const Group& group, const std::vector<LineRecord>& lines, std::size_t hit) {
    const double size = lines[hit].size;
    const auto pitch = line_pitch(group, lines, size);
    Group run;
    bool hit_seen = false;
    for (std::size_t k = 0; k < group.size(); ++k) {
        const LineRecord& line = lines[group[k]];
        const bool breaks = k > 0 && ((pitch && line.origin.y - lines[group[k - 1]].origin.y > *pitch + 0.3 * size) ||
                                      starts_list_item(line));
        if (breaks) {
            if (hit_seen)
                break;
            run.clear();
        }
        run.push_back(group[k]);
        hit_seen = hit_seen || group[k] == hit;
    }
    return run;
}

// An indented first line directly above the run's top line, within the run's own line pitch.
std::optional<std::size_t> first_line_above(const Group& run, const std::vector<LineRecord>& lines, std::size_t hit) {
    const LineRecord& top = lines[run.front()];
    const auto pitch = line_pitch(run, lines, lines[hit].size);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!indents(lines[i], top) || !same_style(lines[i], lines[hit]))
            continue;
        if (pitch && top.origin.y - lines[i].origin.y > *pitch + 0.3 * lines[hit].size)
            continue;
        if (!first || lines[i].origin.y > lines[*first].origin.y)
            first = i;
    }
    if (first && continues_block_above(lines, *first))
        return std::nullopt;
    return first;
}

Group paragraph_group(const std::vector<LineRecord>& lines, std::size_t hit) {
    if (auto body = body_below(lines, hit)) {
        Group group = grow(lines, *body, lines[hit].origin.y);
        group.push_back(hit);
        sort_by_baseline(group, lines);
        return run_holding(group, lines, hit);
    }
    Group group = grow(lines, hit, std::nullopt);
    sort_by_baseline(group, lines);
    Group run = run_holding(group, lines, hit);
    if (auto first = first_line_above(run, lines, hit))
        run.insert(run.begin(), *first);
    return run;
}

std::size_t last_code_point_start(const std::string& text) {
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

double median_upper(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A footnote mark or an index set smaller and raised or lowered further than a baseline's
// tolerance forms a line of its own; it belongs to the member line it stands on, at its place.
void take_in_raised_marks(std::vector<LineRecord>& lines, const Group& group) {
    for (std::size_t j = 0; j < lines.size(); ++j) {
        if (std::find(group.begin(), group.end(), j) != group.end())
            continue;
        const LineRecord& mark = lines[j];
        for (std::size_t m : group) {
            LineRecord& line = lines[m];
            const double offset = line.origin.y - mark.origin.y;
            const bool beside = mark.bbox.x0 >= line.bbox.x0 - 1 && mark.bbox.x0 <= line.bbox.x1 + 0.5 * line.size;
            if (mark.size < 0.85 * line.size && std::fabs(offset) <= 0.7 * line.size && offset > -0.35 * line.size &&
                beside && !mark.spans.empty()) {
                std::vector<TextSpan> spans = line.spans;
                spans.insert(spans.end(), mark.spans.begin(), mark.spans.end());
                const Point origin = line.origin;
                line = _line_from_spans(std::move(spans));
                line.origin = origin;
                lines[j].spans.clear();
                lines[j].text.clear();
                break;
            }
        }
    }
}

struct Found {
    ParagraphRecord record;
    std::vector<std::uintptr_t> font_keys;
};

std::optional<Found> find_paragraph(const std::vector<LineRecord>& page_lines, Point point, const Rect& bounds) {
    const auto hit_index = detail::smallest_containing(page_lines, point, [](const LineRecord& l) { return l.bbox; });
    if (!hit_index)
        return std::nullopt;

    // Everything below happens in the hit line's reading frame, among lines running its way.
    const TextFrame frame{page_lines[*hit_index].direction};
    std::vector<LineRecord> lines;
    std::vector<std::size_t> source;  // each line's index in page_lines
    std::size_t hit = 0;
    for (std::size_t i = 0; i < page_lines.size(); ++i) {
        if (page_lines[i].direction != frame.direction)
            continue;
        if (i == *hit_index)
            hit = lines.size();
        // The spans are turned only for the lines that need them (below): most lines only group.
        LineRecord shape = page_lines[i];
        shape.spans.clear();
        lines.push_back(detail::to_frame(shape, frame));
        source.push_back(i);
    }
    const Rect page = frame.to_frame(bounds);
    const Group group = paragraph_group(lines, hit);
    Rect reach = lines[group.front()].bbox;
    for (std::size_t i : group)
        reach = reach.united(lines[i].bbox);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].bbox.overlaps(reach))
            for (const TextSpan& span : page_lines[source[i]].spans)
                lines[i].spans.push_back(detail::to_frame(span, frame));
    take_in_raised_marks(lines, group);

    ParagraphRecord record;
    Rect area = lines[group.front()].bbox;
    std::string text;
    int written = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        const LineRecord& line = lines[group[k]];
        area = area.united(line.bbox);
        const std::string part = trimmed(line.text);
        if (k > 0 && _hyphen_breaks_word(text, part)) {
            text.erase(last_code_point_start(text));
            --written;
        } else if (k > 0) {
            text += ' ';
            ++written;
        }
        if (group[k] == hit)
            record.cursor = written;
        text += part;
        written += code_point_count(part);
    }

    const LineRecord& clicked = lines[hit];
    if (group.size() > 1) {
        std::vector<double> steps;
        for (std::size_t k = 1; k < group.size(); ++k)
            steps.push_back(lines[group[k]].origin.y - lines[group[k - 1]].origin.y);
        record.leading = median_upper(std::move(steps));
        record.width = area.width();
    } else {
        record.leading = 1.35 * clicked.size;
        record.width = std::max(area.width(), page.x1 - area.x0 - 40);
    }

    double limit = page.y1 - 8;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Rect& r = lines[i].bbox;
        const bool member = std::find(group.begin(), group.end(), i) != group.end();
        if (member || r.x1 < area.x0 + 8 || r.x0 > area.x1 - 8 || r.y0 < area.y1 - 1)
            continue;
        limit = std::min(limit, r.y0 - 1.5);
    }

    record.text = std::move(text);
    record.bbox = frame.to_page(area);
    record.box = frame.to_page(Rect{area.x0, area.y0, area.x0 + record.width, area.y1});
    record.origin = frame.to_page(Point{area.x0, lines[group.front()].origin.y});
    record.size = clicked.size;
    record.color = clicked.color;
    record.limit = frame.y_to_page(limit);
    record.direction = frame.direction;
    std::vector<LineRecord> members;
    for (std::size_t i : group)
        members.push_back(lines[i]);
    auto keys = _read_typography(record, members, area.x0, page);
    return Found{std::move(record), std::move(keys)};
}

}  // namespace

std::optional<ParagraphRecord> paragraph_in_lines(const std::vector<LineRecord>& page_lines, Point point,
                                                  const Rect& bounds) {
    auto found = find_paragraph(page_lines, point, bounds);
    if (!found)
        return std::nullopt;
    return std::move(found->record);
}

std::optional<ParagraphRecord> paragraph_at(const mu::Document& doc, int page_index, Point point) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    auto found = find_paragraph(_visual_lines(_text_spans(page)), point, page_bounds(page));
    if (!found)
        return std::nullopt;
    _find_font_objects(page, found->record, found->font_keys);
    return std::move(found->record);
}

}  // namespace velumo::engine
