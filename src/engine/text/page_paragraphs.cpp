#include "page_paragraphs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "detail/text_geometry_steps.h"
#include "engine/base/unicode_text.h"
#include "list_markers.h"

namespace velumo::engine {

namespace {

// Left edges of one paragraph's lines agree to a fraction of the size; a first-line indent of an
// em or more stands out from that.
double align_tolerance(double size) { return std::max(2.0, 0.3 * size); }

double centre(const Rect& r) { return (r.x0 + r.x1) / 2; }

double overlap(const Rect& a, const Rect& b) { return std::min(a.x1, b.x1) - std::max(a.x0, b.x0); }

// The weight rule of the paragraph model, where a bold run-in heading ("Keywords …") followed by
// regular text counts as the regular text it ends with.
bool same_weight(const LineRecord& upper, const LineRecord& lower) {
    const bool upper_ends_bold = (upper.spans.back().flags & SPAN_BOLD) != 0;
    const bool lower_starts_bold = (lower.spans.front().flags & SPAN_BOLD) != 0;
    return upper.bold == lower.bold || (!upper_ends_bold && !lower_starts_bold);
}

// How wide the line's first word is, from its share of the first span's characters.
double first_word_width(const LineRecord& line) {
    const TextSpan& first = line.spans.front();
    const std::u32string text = code_points(trimmed(first.text));
    std::size_t word = 0;
    while (word < text.size() && !is_blank(text[word]))
        ++word;
    return first.bbox.width() * static_cast<double>(word) / static_cast<double>(std::max<std::size_t>(1, text.size()));
}

// All in fixed-width fonts: a line of program code, not prose that names some code.
bool fixed_width(const LineRecord& line) {
    return std::all_of(line.spans.begin(), line.spans.end(),
                       [](const TextSpan& span) { return (span.flags & SPAN_MONOSPACED) != 0; });
}

enum class Lining { left, centred, right };

struct Chain {
    std::vector<std::size_t> lines;
    double right = 0;  // where its longest line ends
    Lining lining = Lining::left;
    bool list_item = false;
    bool verbatim = false;
    double left = 0;  // the leftmost line start
};

// Lines that start a list item: a bullet; an item number that is the first or follows the
// number of another line's item ("(e)" alone is a wrapped line of running text); a dash or
// asterisk that starts at least one other line at the same left edge.
std::vector<bool> list_starts(const std::vector<LineRecord>& lines) {
    std::vector<std::optional<ListMarker>> markers;
    for (const LineRecord& line : lines)
        markers.push_back(list_marker(line.text));
    auto follows_another = [&](const ListMarker& marker) {
        return marker.number <= 1 || std::any_of(markers.begin(), markers.end(), [&](const auto& other) {
                   return other && other->kind == marker.kind && other->format == marker.format &&
                          other->number == marker.number - 1;
               });
    };
    std::vector<bool> starts(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!markers[i])
            continue;
        starts[i] = !markers[i]->weak && (markers[i]->kind == ListKind::bullet || follows_another(*markers[i]));
        for (std::size_t j = 0; j < lines.size() && !starts[i]; ++j)
            starts[i] = j != i && markers[j] && markers[j]->weak && markers[j]->bullet == markers[i]->bullet &&
                        std::fabs(lines[j].bbox.x0 - lines[i].bbox.x0) <= 2;
    }
    return starts;
}

// The nearest line above that shares some of the line's width; for a line of code, the nearest
// line of code above (an indented line and the closing one under it may share nothing).
std::optional<std::size_t> line_above(const std::vector<LineRecord>& lines, std::size_t i) {
    const LineRecord& line = lines[i];
    const bool code = fixed_width(lines[i]);
    std::optional<std::size_t> best;
    for (std::size_t j = i; j-- > 0;) {
        const LineRecord& other = lines[j];
        const double rise = line.origin.y - other.origin.y;
        if (best && other.origin.y < lines[*best].origin.y)
            break;
        if (rise > 3 * std::max(line.size, other.size))
            break;
        const bool beside = code ? fixed_width(lines[j]) : overlap(line.bbox, other.bbox) > 0;
        if (rise < 0.55 * line.size || !beside)
            continue;
        if (!best || overlap(line.bbox, other.bbox) > overlap(line.bbox, lines[*best].bbox))
            best = j;
    }
    return best;
}

// The nearest line below that shares some of the line's width and follows it in the same size.
std::optional<std::size_t> line_below(const std::vector<LineRecord>& lines, std::size_t i) {
    const LineRecord& line = lines[i];
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        const LineRecord& other = lines[j];
        const double drop = other.origin.y - line.origin.y;
        if (drop > 3 * std::max(line.size, other.size))
            break;
        if (drop >= 0.55 * line.size && overlap(line.bbox, other.bbox) > 0)
            return std::fabs(other.size - line.size) <= 0.6 && _baselines_follow(line, other) ? std::optional(j)
                                                                                              : std::nullopt;
    }
    return std::nullopt;
}

bool indented_over(const LineRecord& first, const LineRecord& next) {
    const double indent = first.bbox.x0 - next.bbox.x0;
    return indent > align_tolerance(first.size) && indent <= 4 * first.size && first.bbox.x0 < next.bbox.x1;
}

// Whether `lower` continues the chain, and how the chain's lines then line up.
std::optional<Lining> continuation(const Chain& chain, const std::vector<LineRecord>& lines,
                                   const std::vector<bool>& list_start, std::size_t lower_index) {
    const LineRecord& upper_line = lines[chain.lines.back()];
    const LineRecord& lower_line = lines[lower_index];
    const LineRecord& upper = upper_line;
    const LineRecord& lower = lower_line;
    if (chain.verbatim != fixed_width(lower_line))
        return std::nullopt;
    if (chain.verbatim) {
        // A listing's lines follow at its pitch, indented as the code is.
        if (std::fabs(upper.size - lower.size) > 0.6 || !_baselines_follow(upper, lower) ||
            lower.bbox.x0 < chain.left - align_tolerance(lower.size))
            return std::nullopt;
        return Lining::left;
    }
    if (std::fabs(upper.size - lower.size) > 0.6 || !same_weight(upper_line, lower_line) ||
        !_baselines_follow(upper, lower) || list_start[lower_index])
        return std::nullopt;
    const double tolerance = align_tolerance(lower.size);
    const LineRecord& head = lines[chain.lines.front()];
    const bool second = chain.lines.size() == 1;
    // The upper line ended its paragraph where the lower line's first word would have fitted.
    const auto unless_short = [&]() -> std::optional<Lining> {
        const double right = std::max(chain.right, lower.bbox.x1);
        if (right - upper.bbox.x1 > first_word_width(lower_line) + 0.5 * lower.size)
            return std::nullopt;
        return Lining::left;
    };
    if (chain.list_item) {
        const double indent = lower.bbox.x0 - head.bbox.x0;
        const bool hangs =
            second ? (indent >= 0.4 * lower.size && indent <= 6 * lower.size) || std::fabs(indent) <= tolerance
                   : std::fabs(lower.bbox.x0 - lines[chain.lines[1]].bbox.x0) <= tolerance;
        return hangs ? unless_short() : std::nullopt;
    }
    if (second) {
        const double indent = upper.bbox.x0 - lower.bbox.x0;
        if (std::fabs(indent) <= tolerance) {
            // A one-line paragraph set at the indent ("Run-in. One sentence.") above the indented
            // first line of the next one: the line below the lower one starts left of it.
            const auto below = line_below(lines, lower_index);
            if (upper.bbox.x1 < lower.bbox.x1 - lower.size && below && indented_over(lower, lines[*below]))
                return std::nullopt;
            return unless_short();
        }
        if (indented_over(upper, lower))
            return unless_short();
        if (std::fabs(centre(upper.bbox) - centre(lower.bbox)) <= std::max(2.0, 0.5 * lower.size))
            return Lining::centred;
        if (std::fabs(upper.bbox.x1 - lower.bbox.x1) <= tolerance)
            return Lining::right;
        return std::nullopt;
    }
    switch (chain.lining) {
    case Lining::left:
        if (std::fabs(lower.bbox.x0 - lines[chain.lines[1]].bbox.x0) > tolerance)
            return std::nullopt;
        return unless_short();
    case Lining::centred:
        if (std::fabs(centre(upper.bbox) - centre(lower.bbox)) > std::max(2.0, 0.5 * lower.size))
            return std::nullopt;
        return Lining::centred;
    case Lining::right:
        if (std::fabs(upper.bbox.x1 - lower.bbox.x1) > tolerance)
            return std::nullopt;
        return Lining::right;
    }
    return std::nullopt;
}

// The paragraph model's cut at extra space: a step larger than the smallest line pitch by 0.3
// sizes ends a paragraph (LibreOffice and groff set paragraphs apart so, without a blank line).
std::vector<std::vector<std::size_t>> cut_at_extra_space(const std::vector<std::size_t>& chain,
                                                         const std::vector<LineRecord>& lines) {
    const double size = lines[chain.front()].size;
    std::optional<double> pitch;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const double step = lines[chain[k]].origin.y - lines[chain[k - 1]].origin.y;
        if (step >= 0.55 * size && (!pitch || step < *pitch))
            pitch = step;
    }
    std::vector<std::vector<std::size_t>> parts{{chain.front()}};
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const double step = lines[chain[k]].origin.y - lines[chain[k - 1]].origin.y;
        if (pitch && step > *pitch + 0.3 * size)
            parts.emplace_back();
        parts.back().push_back(chain[k]);
    }
    return parts;
}

int rise_of(const TextSpan& span, const LineRecord& line) {
    if (span.size >= 0.9 * line.size)
        return 0;
    const double up = line.origin.y - span.origin.y;
    return up > 0.15 * line.size ? 1 : up < -0.1 * line.size ? -1 : 0;
}

std::string trimmed_end(const std::string& text) {
    const std::u32string points = code_points(text);
    std::size_t end = points.size();
    while (end > 0 && is_blank(points[end - 1]))
        --end;
    std::string out;
    for (std::size_t i = 0; i < end; ++i)
        append_utf8(out, points[i]);
    return out;
}

void erase_last_code_point(std::string& text) {
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    text.erase(at);
}

constexpr int LOOK = SPAN_BOLD | SPAN_ITALIC;

bool same_look(const TextRun& a, const TextRun& b) {
    return std::fabs(a.size - b.size) < 0.05 && (a.flags & LOOK) == (b.flags & LOOK) && a.color == b.color &&
           a.rise == b.rise;
}

// Runs of blanks as one space; soft hyphens inside a line are no characters of the text.
std::string plain_spacing(std::string_view text, bool after_blank) {
    std::string out;
    for (char32_t c : code_points(text)) {
        if (c == U'\u00AD')
            continue;
        if (is_blank(c)) {
            if (!after_blank)
                out += ' ';
            after_blank = true;
            continue;
        }
        append_utf8(out, c);
        after_blank = false;
    }
    return out;
}

void append_run(std::vector<TextRun>& runs, std::string& text, TextRun run) {
    run.text = plain_spacing(run.text, text.empty() || text.back() == ' ');
    if (run.text.empty())
        return;
    text += run.text;
    if (!runs.empty() && same_look(runs.back(), run))
        runs.back().text += run.text;
    else
        runs.push_back(std::move(run));
}

}  // namespace

std::vector<TextRun> paragraph_runs(const std::vector<const LineRecord*>& lines, bool verbatim) {
    std::vector<TextRun> runs;
    std::string text;
    bool soft_break = false;  // the line above ended with a soft hyphen
    double left = lines.empty() ? 0 : lines.front()->bbox.x0;
    for (const LineRecord* line : lines)
        left = std::min(left, line->bbox.x0);
    for (const LineRecord* line : lines) {
        const std::vector<TextSpan>& spans = line->spans;
        if (spans.empty())
            continue;
        const std::string line_text = trimmed(line->text);
        if (verbatim) {
            // A line of code keeps its indent, in characters of its own font.
            const TextSpan& first = spans.front();
            const double advance = first.bbox.width() / std::max(1, code_point_count(first.text));
            const auto indent =
                static_cast<std::size_t>(advance > 0 ? std::lround((line->bbox.x0 - left) / advance) : 0);
            std::string start(std::min<std::size_t>(indent, 80), ' ');
            if (!text.empty())
                start.insert(start.begin(), '\n');
            TextRun opening{start, first.size > 0 ? first.size : 12, first.flags, first.color, 0};
            if (!runs.empty() && same_look(runs.back(), opening))
                runs.back().text += start;
            else if (!start.empty())
                runs.push_back(std::move(opening));
            text += start;
            for (std::size_t t = 0; t < spans.size(); ++t) {
                std::string part = t == 0 ? trimmed(spans[t].text) : spans[t].text;
                if (t > 0 && _gap_reads_as_space(spans[t - 1], spans[t])) {
                    const double gap = spans[t].bbox.x0 - spans[t - 1].bbox.x1;
                    const long blanks = advance > 0 ? std::lround(gap / advance) : 1;
                    part.insert(0, static_cast<std::size_t>(std::clamp(blanks, 1L, 80L)), ' ');
                }
                TextRun run{std::move(part), spans[t].size > 0 ? spans[t].size : 12, spans[t].flags, spans[t].color, 0};
                text += run.text;
                if (!runs.empty() && same_look(runs.back(), run))
                    runs.back().text += run.text;
                else
                    runs.push_back(std::move(run));
            }
            continue;
        }
        if (!text.empty()) {
            if (soft_break) {
                // The soft hyphen that ended the line above was the word's break: no space.
            } else if (_hyphen_breaks_word(text, line_text)) {
                erase_last_code_point(text);
                erase_last_code_point(runs.back().text);
                if (runs.back().text.empty())
                    runs.pop_back();
            } else if (text.back() != ' ') {
                runs.back().text += ' ';
                text += ' ';
            }
        }
        for (std::size_t t = 0; t < spans.size(); ++t) {
            const TextSpan& span = spans[t];
            std::string part = span.text;
            if (t > 0 && _gap_reads_as_space(spans[t - 1], span))
                part.insert(0, 1, ' ');
            if (t + 1 == spans.size()) {
                part = trimmed_end(part);
                soft_break = part.ends_with("\u00AD");
            }
            append_run(runs, text,
                       {std::move(part), span.size > 0 ? span.size : 12, span.flags, span.color, rise_of(span, *line)});
        }
    }
    if (!runs.empty() && text.back() == ' ') {
        runs.back().text.pop_back();
        if (runs.back().text.empty())
            runs.pop_back();
    }
    return runs;
}

std::vector<PageParagraph> page_paragraphs(const std::vector<LineRecord>& lines) {
    const std::vector<bool> list_start = list_starts(lines);
    std::vector<Chain> chains;
    std::vector<std::optional<std::size_t>> chain_of(lines.size());
    std::vector<bool> continued(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].spans.empty())
            continue;
        if (const auto above = line_above(lines, i); above && !continued[*above] && chain_of[*above]) {
            Chain& chain = chains[*chain_of[*above]];
            if (chain.lines.back() == *above) {
                if (const auto lining = continuation(chain, lines, list_start, i)) {
                    chain.lines.push_back(i);
                    chain.right = std::max(chain.right, lines[i].bbox.x1);
                    chain.left = std::min(chain.left, lines[i].bbox.x0);
                    chain.lining = *lining;
                    chain_of[i] = chain_of[*above];
                    continued[*above] = true;
                    continue;
                }
            }
        }
        chain_of[i] = chains.size();
        const bool verbatim = fixed_width(lines[i]);
        chains.push_back({{i}, lines[i].bbox.x1, Lining::left, list_start[i] && !verbatim, verbatim, lines[i].bbox.x0});
    }

    std::vector<PageParagraph> paragraphs;
    for (const Chain& chain : chains) {
        auto parts = chain.verbatim ? std::vector<std::vector<std::size_t>>{chain.lines}
                                    : cut_at_extra_space(chain.lines, lines);
        for (std::vector<std::size_t>& part : parts) {
            PageParagraph paragraph;
            paragraph.bbox = lines[part.front()].bbox;
            std::vector<const LineRecord*> members;
            for (std::size_t i : part) {
                paragraph.bbox = paragraph.bbox.united(lines[i].bbox);
                members.push_back(&lines[i]);
            }
            paragraph.list_item = chain.list_item && list_start[part.front()];
            paragraph.verbatim = chain.verbatim;
            paragraph.runs = paragraph_runs(members, chain.verbatim);
            for (const TextRun& run : paragraph.runs)
                paragraph.text += run.text;
            paragraph.lines = std::move(part);
            paragraphs.push_back(std::move(paragraph));
        }
    }
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const PageParagraph& a, const PageParagraph& b) { return a.lines.front() < b.lines.front(); });
    return paragraphs;
}

}  // namespace velumo::engine
