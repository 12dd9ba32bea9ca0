/*
 * Groups a page's spans into visual lines and answers what lies at a point or in a rectangle.
 * _visual_lines takes one text direction at a time: it turns the spans into their reading frame,
 * lets lines_in_frame gather those on one baseline and _line_from_spans join them, then turns the
 * lines back to page space. The comparisons of baselines and left edges in between hold only
 * inside that frame. place_rect stands apart and works on plain rectangles.
 */
#include "text_geometry.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/errors.h"
#include "detail/text_geometry_steps.h"
#include "engine/base/unicode_text.h"
#include "text_frame.h"

namespace velumo::engine {

namespace {

double size_or(double size, double fallback) { return size > 0 ? size : fallback; }

Rect widened(const Rect& r, double gap) { return {r.x0 - gap, r.y0, r.x1 + gap, r.y1}; }

// Step 4 for spans of one direction, already turned into their reading frame.
std::vector<LineRecord> lines_in_frame(std::vector<TextSpan> remaining) {
    std::vector<LineRecord> lines;
    while (!remaining.empty()) {
        const TextSpan seed = remaining.front();
        // The reach grows with the seed's size: 19.2 pt at size 12, but never under 14 pt, which
        // applies below size 8.75.
        const double gap = std::max(14.0, 1.6 * size_or(seed.size, 12));
        std::vector<bool> joined(remaining.size(), false);
        // The group points into remaining, so nothing may be moved out of it until the passes are
        // over.
        std::vector<const TextSpan*> group{&remaining.front()};
        joined[0] = true;
        // Passes repeat because a span may be reached only through one that joins later. With a
        // reach of 16 pt and spans at x 0-50, 120-150 and 60-110, the first pass adds the third
        // span and the second pass adds the middle one.
        for (bool added = true; added;) {
            added = false;
            for (std::size_t i = 0; i < remaining.size(); ++i) {
                // Baselines are compared with the seed, not with the group, so a chain of small
                // offsets cannot drift onto the next line.
                if (joined[i] || !_same_baseline(seed, remaining[i]))
                    continue;
                const bool touches = std::any_of(group.begin(), group.end(), [&](const TextSpan* member) {
                    return remaining[i].bbox.overlaps(widened(member->bbox, gap));
                });
                if (touches) {
                    joined[i] = true;
                    group.push_back(&remaining[i]);
                    added = true;
                }
            }
        }
        std::vector<TextSpan> members;
        std::vector<TextSpan> rest;
        // The seed always leaves with the members, so remaining shrinks each round and the loop
        // ends.
        for (std::size_t i = 0; i < remaining.size(); ++i)
            (joined[i] ? members : rest).push_back(std::move(remaining[i]));
        lines.push_back(_line_from_spans(std::move(members)));
        remaining = std::move(rest);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LineRecord& a, const LineRecord& b) {
        // Baselines are compared exactly: a tolerance would not give the consistent order that
        // sorting needs.
        if (a.origin.y != b.origin.y)
            return a.origin.y < b.origin.y;
        return a.bbox.x0 < b.bbox.x0;
    });
    return lines;
}

}  // namespace

double _baseline(const TextSpan& span) { return span.origin.y; }

// Producers often set a list bullet, or the next word after a font change, apart by moving the
// pen rather than with a space character; a visible gap still separates words.
bool _gap_reads_as_space(const TextSpan& left, const TextSpan& right) {
    const std::u32string a = code_points(left.text);
    const std::u32string b = code_points(right.text);
    // Where either side already has a blank at the join, another space would double it.
    if (a.empty() || b.empty() || is_blank(a.back()) || is_blank(b.front()))
        return false;
    const double size = std::max(size_or(left.size, 12), size_or(right.size, 12));
    // At size 12 the gap must exceed 2.4 pt. The left span has to come first, in reading-frame
    // coordinates.
    return right.bbox.x0 - left.bbox.x1 > 0.2 * size;
}

bool _same_baseline(const TextSpan& a, const TextSpan& b) {
    // Allows 4.2 pt at size 12, enough for slightly raised marks; the 1.6 pt floor matters only
    // for very small text.
    const double s = std::max(size_or(a.size, 10), size_or(b.size, 10));
    return std::fabs(_baseline(a) - _baseline(b)) <= std::max(1.6, 0.35 * s);
}

LineRecord _line_from_spans(std::vector<TextSpan> spans) {
    std::stable_sort(spans.begin(), spans.end(),
                     [](const TextSpan& a, const TextSpan& b) { return a.bbox.x0 < b.bbox.x0; });
    LineRecord line;
    if (spans.empty())
        return line;
    const TextSpan* main = &spans.front();
    line.bbox = main->bbox;
    const TextSpan* previous = nullptr;
    for (const TextSpan& span : spans) {
        if (previous && _gap_reads_as_space(*previous, span))
            line.text += ' ';
        line.text += span.text;
        previous = &span;
        line.bbox = line.bbox.united(span.bbox);
        // The widest span speaks for the line, the leftmost one on a tie. A small raised mark at
        // the start thus sets neither the line's baseline nor its size.
        if (span.bbox.width() > main->bbox.width())
            main = &span;
    }
    line.origin = {line.bbox.x0, _baseline(*main)};
    line.size = size_or(main->size, 12);
    line.color = span_color(*main);
    line.bold = (main->flags & SPAN_BOLD) != 0;
    line.direction = main->direction;
    line.spans = std::move(spans);
    return line;
}

std::vector<LineRecord> _visual_lines(const std::vector<TextSpan>& spans) {
    std::vector<LineRecord> lines;
    for (int direction : {0, 90, 180, 270}) {
        const TextFrame frame{direction};
        std::vector<TextSpan> framed;
        // Blank spans are left out, so they form no lines. Between two words, the space they stood
        // for comes back through _gap_reads_as_space if the gap is wide enough.
        for (const TextSpan& span : spans)
            if (span.direction == direction && !is_blank_text(span.text))
                framed.push_back(detail::to_frame(span, frame));
        // Lines come out grouped by direction and sorted by baseline only within each group.
        for (const LineRecord& line : lines_in_frame(std::move(framed)))
            lines.push_back(detail::to_page(line, frame));
    }
    return lines;
}

bool _same_paragraph(const LineRecord& candidate, const LineRecord& hit) {
    return std::fabs(candidate.size - hit.size) <= 0.6 && candidate.bold == hit.bold &&
           std::fabs(candidate.bbox.x0 - hit.bbox.x0) <= std::max(12.0, candidate.size);
}

// At size 12 the baselines must lie 6.6 to 22.2 pt apart, in either order. The lower bound keeps
// out lines standing side by side.
bool _baselines_follow(const LineRecord& a, const LineRecord& b) {
    const double d = std::fabs(a.origin.y - b.origin.y);
    const double s = std::max(a.size, b.size);
    return 0.55 * s <= d && d <= 1.85 * s;
}

std::optional<LineRecord> line_at(const mu::Document& doc, int page, Point point) {
    auto lines = _visual_lines(_text_spans(doc.load_page(page).get()));
    auto i = detail::smallest_containing(lines, point, [](const LineRecord& l) { return l.bbox; });
    if (!i)
        return std::nullopt;
    return lines[*i];
}

std::optional<TextSpan> span_at(const mu::Document& doc, int page, Point point) {
    auto spans = _text_spans(doc.load_page(page).get());
    // Blank spans go first, or a small one lying over text could be picked as the smallest.
    std::erase_if(spans, [](const TextSpan& s) { return is_blank_text(s.text); });
    auto i = detail::smallest_containing(spans, point, [](const TextSpan& s) { return s.bbox; });
    if (!i)
        return std::nullopt;
    return spans[*i];
}

bool vector_text_at(const mu::Document& doc, int page, Point point) {
    const Rect probe{point.x - 8, point.y - 8, point.x + 8, point.y + 8};
    std::vector<Rect> boxes;
    try {
        boxes = vector_path_boxes(doc, page);
    } catch (const std::exception&) {
        return false;  // unreadable drawings only mean "no outlined text found"
    }
    int count = 0;
    // Only overlapping boxes are counted, and the fourth ends the search.
    for (const Rect& box : boxes)
        if (box.overlaps(probe) && ++count >= 4)
            return true;
    return false;
}

std::vector<PageWord> words_overlapping(const mu::Document& doc, int page, const Rect& rect) {
    // The corners may come in any order, as from a drag up and to the left.
    const Rect area = rect.normalized();
    auto words = page_words(doc, page);
    std::erase_if(words, [&](const PageWord& w) { return !w.bbox.overlaps(area); });
    return words;
}

std::vector<Rect> words_in_rect(const mu::Document& doc, int page, const Rect& rect) {
    std::vector<Rect> boxes;
    for (const PageWord& word : words_overlapping(doc, page, rect))
        boxes.push_back(word.bbox);
    return boxes;
}

Rect place_rect(const Rect& bounds, Point p1, Point p2, double min_width, double min_height) {
    Rect r = Rect{p1.x, p1.y, p2.x, p2.y}.normalized();
    if (r.width() < min_width)
        r.x1 = r.x0 + min_width;
    if (r.height() < min_height)
        r.y1 = r.y0 + min_height;
    auto shift = [&](double dx, double dy) { r = {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; };
    // Right and bottom are corrected before left and top, so a rectangle larger than the page ends
    // at its top left corner and loses the excess in the clip below. On a page 600 wide, 590-640
    // moves to 550-600, while 0-700 goes to -100-600, back to 0-700, and is cut to 0-600.
    if (r.x1 > bounds.x1)
        shift(bounds.x1 - r.x1, 0);
    if (r.y1 > bounds.y1)
        shift(0, bounds.y1 - r.y1);
    if (r.x0 < bounds.x0)
        shift(bounds.x0 - r.x0, 0);
    if (r.y0 < bounds.y0)
        shift(0, bounds.y0 - r.y0);
    r = r.intersected(bounds);
    if (r.is_empty() || r.width() < 4 || r.height() < 4)
        throw Failure("İşaretlenen alan sayfaya sığmıyor.");
    return r;
}

Rgb span_color(const TextSpan& span) {
    // Each byte is scaled to 0 to 1: 0xFF8000 gives 1, about 0.502 and 0.
    return {((span.color >> 16) & 0xFF) / 255.0, ((span.color >> 8) & 0xFF) / 255.0, (span.color & 0xFF) / 255.0};
}

}  // namespace velumo::engine
