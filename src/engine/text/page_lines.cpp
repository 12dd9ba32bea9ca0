#include "page_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "detail/text_geometry_steps.h"
#include "engine/base/unicode_text.h"
#include "list_markers.h"

namespace velumo::engine {

namespace {

// The line made anew from its spans, in its reading frame, keeping its direction.
void rebuild(LineRecord& line) {
    const int direction = line.direction;
    line = _line_from_spans(line.spans);
    line.direction = direction;
}

std::vector<LineRecord> without(std::vector<LineRecord> lines, const std::vector<bool>& gone) {
    std::vector<LineRecord> kept;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!gone[i])
            kept.push_back(std::move(lines[i]));
    return kept;
}

// How far to the right of a marker standing alone its text may start, in sizes: a bullet or an
// item number ("•", "a)", "3.") sits in a hanging indent; a section number ("3.1") before its
// title. Nothing for other text.
std::optional<double> marker_reach(const std::string& text) {
    const std::string t = trimmed(text);
    if (auto marker = list_marker(t + " x"); marker && marker->length == t.size() + 1)
        return 5.0;
    // Numbers of at most two digits apart by dots; "1.214" is a count.
    const std::u32string points = code_points(t);
    int digits = 0, parts = 0;
    for (char32_t c : points) {
        if (c >= '0' && c <= '9') {
            if (++digits > 2)
                return std::nullopt;
        } else if (c == '.' && digits > 0) {
            ++parts;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    return parts + (digits > 0) >= 2 ? std::optional<double>(2.5) : std::nullopt;
}

// The line on the marker's baseline whose text the marker starts, a few sizes to its right.
std::optional<std::size_t> line_started_by(const std::vector<LineRecord>& lines, std::size_t marker, double reach) {
    const LineRecord& m = lines[marker];
    std::optional<std::size_t> best;
    double best_gap = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineRecord& l = lines[i];
        const double size = std::max(m.size, l.size);
        const double gap = l.bbox.x0 - m.bbox.x1;
        if (i == marker || std::fabs(m.origin.y - l.origin.y) > std::max(1.6, 0.35 * size) || gap < 0 ||
            gap > reach * size)
            continue;
        if (!best || gap < best_gap) {
            best = i;
            best_gap = gap;
        }
    }
    return best;
}

// A gap between two spans of a line that wide is no word space (a space character belongs to
// a span of its own font); where such gaps line up in several lines, a gutter runs down the page.
constexpr double WIDE_GAP = 0.5;
constexpr int GUTTER_LINES = 3;
constexpr double GUTTER_ALIGN = 3;

struct Gap {
    double x0, x1;
    double middle() const { return (x0 + x1) / 2; }
};

std::vector<Gap> wide_gaps(const LineRecord& line) {
    std::vector<Gap> gaps;
    for (std::size_t k = 1; k < line.spans.size(); ++k) {
        const Rect& a = line.spans[k - 1].bbox;
        const Rect& b = line.spans[k].bbox;
        if (b.x0 - a.x1 >= WIDE_GAP * line.size)
            gaps.push_back({a.x1, b.x0});
    }
    return gaps;
}

// Lines that run across a gutter between columns set too close for the visual line rule (its
// gap is 14 points at least) split into one line per column.
std::vector<LineRecord> split_at_gutters(std::vector<LineRecord> lines) {
    std::vector<double> middles;
    for (const LineRecord& line : lines)
        for (const Gap& gap : wide_gaps(line))
            middles.push_back(gap.middle());
    std::sort(middles.begin(), middles.end());
    // A gutter is white down the page: wide sentence gaps that happen to line up are not, as
    // most lines run through them.
    auto crossing = [&](double x) {
        return std::count_if(lines.begin(), lines.end(), [&](const LineRecord& line) {
            return std::any_of(line.spans.begin(), line.spans.end(),
                               [&](const TextSpan& span) { return span.bbox.x0 < x && span.bbox.x1 > x; });
        });
    };
    std::vector<double> gutters;
    for (std::size_t i = 0; i < middles.size();) {
        std::size_t j = i;
        while (j < middles.size() && middles[j] - middles[i] <= 2 * GUTTER_ALIGN)
            ++j;
        const double middle = middles[(i + j) / 2];
        const auto gaps = static_cast<long>(j - i);
        if (gaps >= GUTTER_LINES && gaps >= 2 * crossing(middle))
            gutters.push_back(middle);
        i = j;
    }
    if (gutters.empty())
        return lines;
    std::vector<LineRecord> split;
    for (LineRecord& line : lines) {
        std::vector<TextSpan> part;
        auto finish = [&] {
            if (part.empty())
                return;
            LineRecord piece = line;
            piece.spans = part;
            rebuild(piece);
            split.push_back(std::move(piece));
            part.clear();
        };
        for (std::size_t k = 0; k < line.spans.size(); ++k) {
            if (k > 0) {
                const Rect& a = line.spans[k - 1].bbox;
                const Rect& b = line.spans[k].bbox;
                const bool across =
                    b.x0 - a.x1 >= WIDE_GAP * line.size && std::any_of(gutters.begin(), gutters.end(), [&](double g) {
                        return g >= a.x1 - GUTTER_ALIGN && g <= b.x0 + GUTTER_ALIGN;
                    });
                if (across)
                    finish();
            }
            part.push_back(line.spans[k]);
        }
        finish();
    }
    return split;
}

// Marks of a few small characters set off their line's baseline (footnote and author marks, the
// "2" of "km²") are lines of their own to the visual line rule; they belong in the line they
// stand in, at their place.
constexpr int MARK_CHARACTERS = 3;
constexpr double MARK_SIZE = 0.8;

std::string text_of(const std::u32string& points, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        append_utf8(text, points[i]);
    return text;
}

// Splits the span of `spans` that the mark stands inside where the mark stands: after the last
// character that starts left of it.
void split_under(std::vector<TextSpan>& spans, const Rect& mark) {
    const double at = (mark.x0 + mark.x1) / 2;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const TextSpan& span = spans[k];
        const std::u32string points = code_points(span.text);
        if (!(span.bbox.x0 < at && span.bbox.x1 > at) || span.origins.size() != points.size() || points.size() < 2)
            continue;
        std::size_t cut = 1;
        while (cut + 1 < points.size() && span.origins[cut].x < at)
            ++cut;
        TextSpan left = span, right = span;
        left.text = text_of(points, 0, cut);
        right.text = text_of(points, cut, points.size());
        left.origins.assign(span.origins.begin(), span.origins.begin() + static_cast<std::ptrdiff_t>(cut));
        right.origins.assign(span.origins.begin() + static_cast<std::ptrdiff_t>(cut), span.origins.end());
        if (span.advances.size() == points.size()) {
            left.advances.assign(span.advances.begin(), span.advances.begin() + static_cast<std::ptrdiff_t>(cut));
            right.advances.assign(span.advances.begin() + static_cast<std::ptrdiff_t>(cut), span.advances.end());
        }
        left.bbox.x1 = std::min(span.bbox.x1, mark.x0);
        right.bbox.x0 = std::max(span.bbox.x0, mark.x1);
        right.origin = right.origins.front();
        spans[k] = std::move(left);
        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(right));
        return;
    }
}

std::vector<LineRecord> attached_marks(std::vector<LineRecord> lines) {
    std::vector<bool> gone(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineRecord& mark = lines[i];
        if (code_point_count(trimmed(mark.text)) > MARK_CHARACTERS)
            continue;
        std::optional<std::size_t> host;
        double best = 0;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const LineRecord& line = lines[j];
            const double reach = 0.6 * line.size;
            const double shared = std::min(mark.bbox.y1, line.bbox.y1) - std::max(mark.bbox.y0, line.bbox.y0);
            if (j == i || gone[j] || mark.size > MARK_SIZE * line.size || shared <= 0 ||
                mark.bbox.x1 < line.bbox.x0 - reach || mark.bbox.x0 > line.bbox.x1 + reach)
                continue;
            if (!host || shared > best) {
                host = j;
                best = shared;
            }
        }
        if (!host)
            continue;
        LineRecord& line = lines[*host];
        for (const TextSpan& span : lines[i].spans) {
            split_under(line.spans, span.bbox);
            line.spans.push_back(span);
        }
        std::stable_sort(line.spans.begin(), line.spans.end(),
                         [](const TextSpan& a, const TextSpan& b) { return a.bbox.x0 < b.bbox.x0; });
        rebuild(line);
        gone[i] = true;
    }
    return without(std::move(lines), gone);
}

bool fixed_width(const LineRecord& line) {
    return std::all_of(line.spans.begin(), line.spans.end(),
                       [](const TextSpan& span) { return (span.flags & SPAN_MONOSPACED) != 0; });
}

// Pieces of one line of program code (a line number, then the code indented by spaces the
// visual line rule takes for a gap) are one line.
std::vector<LineRecord> joined_code(std::vector<LineRecord> lines) {
    std::vector<bool> gone(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (gone[i] || !fixed_width(lines[i]))
            continue;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            LineRecord& a = lines[i];
            const LineRecord& b = lines[j];
            const double size = std::max(a.size, b.size);
            const double gap = b.bbox.x0 - a.bbox.x1;
            if (j == i || gone[j] || !fixed_width(b) || std::fabs(a.origin.y - b.origin.y) > 0.35 * size || gap < 0 ||
                gap > 6 * size)
                continue;
            a.spans.insert(a.spans.end(), b.spans.begin(), b.spans.end());
            rebuild(a);
            gone[j] = true;
        }
    }
    return without(std::move(lines), gone);
}

// Lines of one direction in their reading frame, split at gutters, with marks put in their lines
// and markers joined to the lines they start.
std::vector<LineRecord> joined_markers(std::vector<LineRecord> lines) {
    lines = joined_code(attached_marks(split_at_gutters(std::move(lines))));
    std::vector<bool> gone(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto reach = gone[i] ? std::nullopt : marker_reach(lines[i].text);
        if (!reach)
            continue;
        const auto started = line_started_by(lines, i, *reach);
        if (!started || gone[*started])
            continue;
        LineRecord& line = lines[*started];
        line.spans.insert(line.spans.begin(), lines[i].spans.begin(), lines[i].spans.end());
        rebuild(line);
        gone[i] = true;
    }
    std::vector<LineRecord> kept = without(std::move(lines), gone);
    sort_by_baseline(kept);
    return kept;
}

}  // namespace

LineRecord in_frame(const LineRecord& line, const TextFrame& frame) { return detail::to_frame(line, frame); }

void sort_by_baseline(std::vector<LineRecord>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const LineRecord& a, const LineRecord& b) {
        if (a.origin.y != b.origin.y)
            return a.origin.y < b.origin.y;
        return a.bbox.x0 < b.bbox.x0;
    });
}

std::vector<LineRecord> cut_at_wide_gaps(const LineRecord& line) {
    const TextFrame frame{line.direction};
    const LineRecord framed = detail::to_frame(line, frame);
    std::vector<LineRecord> pieces;
    std::vector<TextSpan> part;
    auto finish = [&] {
        LineRecord piece = line;
        piece.spans = part;
        rebuild(piece);
        pieces.push_back(detail::to_page(std::move(piece), frame));
        part.clear();
    };
    for (std::size_t k = 0; k < framed.spans.size(); ++k) {
        if (k > 0 && framed.spans[k].bbox.x0 - framed.spans[k - 1].bbox.x1 >= WIDE_GAP * framed.size)
            finish();
        part.push_back(framed.spans[k]);
    }
    if (!part.empty())
        finish();
    return pieces;
}

std::vector<LineRecord> page_lines(const fz_stext_page* text) {
    const std::vector<LineRecord> all = _visual_lines(_text_spans(text));
    std::vector<LineRecord> lines;
    for (int direction : {0, 90, 180, 270}) {
        const TextFrame frame{direction};
        std::vector<LineRecord> framed;
        for (const LineRecord& line : all)
            if (line.direction == direction)
                framed.push_back(detail::to_frame(line, frame));
        for (LineRecord& line : joined_markers(std::move(framed)))
            lines.push_back(detail::to_page(std::move(line), frame));
    }
    return lines;
}

}  // namespace velumo::engine
