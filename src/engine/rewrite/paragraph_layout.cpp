// Setting rewritten text as the paragraph is set: its fonts, line ends, indent and alignment.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>

#include "core/errors.h"
#include "detail/paragraph_steps.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

const char* const NOT_WRITTEN = "Metin doğru yazılamadı; değişiklik geri alındı.";

struct Style {
    double size;
    Rgb color;
    double rise;
};

// A word with its glyphs, ready for breaking into lines.
struct Item {
    const NewWord* word = nullptr;
    std::vector<PlacedGlyph> glyphs;
    std::vector<double> advances;  // per glyph, points, its shift included
    int split = -1;                // glyphs before its line-end hyphen: the paragraph's, or a syllable break
    PlacedGlyph hyphen;
    double hyphen_advance = 0;
    std::vector<int> breaks;  // where it may take a hyphen it did not have (Turkish syllables)
    // The space after it: a glyph when its font has one, and the gap it stands for.
    std::optional<PlacedGlyph> space;
    double space_natural = 0;  // the space glyph's own advance
    double space_width = 0;    // the paragraph's word space in this word's style

    double width(int from, int to) const {
        double w = 0;
        for (int k = from; k < to; ++k)
            w += advances[static_cast<std::size_t>(k)];
        return w;
    }
    double whole() const { return width(0, static_cast<int>(glyphs.size())); }
};

// A piece of a line: a word, or the half of a word broken at a line end.
struct Fragment {
    int item;
    enum Part { whole, first, second } part = whole;
};

struct Line {
    std::vector<Fragment> fragments;
    bool hard_end = false;
    bool producers_end = false;  // it ends where the paragraph had a short line end
    double indent = 0;           // where it starts, from the paragraph's left edge
};

class Layout {
public:
    Layout(const ParagraphRecord& record, const std::vector<NewWord>& words, FontChoice& fonts, double box_width)
        : record_(record), words_(words), fonts_(fonts), box_width_(box_width) {}

    std::vector<LaidLine> run(double left, double width) {
        make_items();
        break_lines(width, false);
        hyphenate_if_closer(width);
        std::vector<LaidLine> laid;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            laid.push_back(set_line(i, left, width));
        return laid;
    }

private:
    Style style_of(int run) const {
        if (run < 0 || static_cast<std::size_t>(run) >= record_.runs.size())
            return {record_.size, record_.color, 0};
        const TextRun& r = record_.runs[static_cast<std::size_t>(run)];
        return {r.size, r.color, r.rise};
    }

    PlacedGlyph glyph(int font, char32_t c, int run) {
        const Style s = style_of(run);
        return {font, fonts_.font(font).code(c), s.size, s.color, s.rise, 0};
    }

    double natural(const PlacedGlyph& g, char32_t c) { return fonts_.font(g.font).advance(c) * g.size; }

    // Each of the paragraph's runs is drawn in one font chosen for every character the new
    // text sets in its style: its own font when that has them all. Single characters the chosen
    // font lacks fall back. An unchanged word in its own font or family keeps the producer's
    // advances.
    void make_items() {
        items_.resize(words_.size());
        std::map<int, std::u32string> characters;
        for (const NewWord& w : words_)
            for (std::size_t k = 0; k < w.text.size(); ++k)
                characters[w.runs[k]] += w.text[k];
        std::map<int, int> chosen;
        for (const auto& [style, text] : characters)
            chosen[style] = fonts_.font_for_run(style, text);
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const NewWord& w = words_[i];
            Item& item = items_[i];
            item.word = &w;
            item.glyphs.reserve(w.text.size());
            item.advances.reserve(w.text.size());
            bool own = w.old >= 0;
            for (std::size_t k = 0; k < w.text.size(); ++k) {
                const int font = fonts_.font_for_char(w.runs[k], chosen[w.runs[k]], w.text[k]);
                if (font < 0)
                    throw Failure(NOT_WRITTEN);
                // The same family installed has the producer's metrics, near enough.
                own = own && (fonts_.source(font) == FontSource::document || fonts_.source(font) == FontSource::family);
                PlacedGlyph g = glyph(font, w.text[k], w.runs[k]);
                item.advances.push_back(natural(g, w.text[k]));
                item.glyphs.push_back(std::move(g));
            }
            if (own)
                keep_advances(item, record_.words[static_cast<std::size_t>(w.old)]);
            else
                kern(item);
        }
        for (Item& item : items_)
            finish_item(item);
    }

    // Letters set anew are spaced by their font's own kerning, stretch by stretch of one font and
    // size; in a font whose program has none to read (a Type 1 font, or one not embedded), by the
    // kerning the paragraph's producer gave the same pairs of letters.
    void kern(Item& item) {
        const std::u32string& text = item.word->text;
        for (std::size_t from = 0, to = 0; from < text.size(); from = to) {
            const PlacedGlyph& first = item.glyphs[from];
            for (to = from + 1;
                 to < text.size() && item.glyphs[to].font == first.font && item.glyphs[to].size == first.size; ++to) {
            }
            const std::u32string_view stretch = std::u32string_view(text).substr(from, to - from);
            std::vector<double> adjustments = fonts_.font(first.font).kerning(stretch);
            if (adjustments.empty())
                adjustments = producers_kerning(first.font, stretch);
            for (std::size_t k = 0; k < adjustments.size(); ++k) {
                PlacedGlyph& g = item.glyphs[from + k];
                g.shift += adjustments[k] * g.size;
                item.advances[from + k] += adjustments[k] * g.size;
            }
        }
    }

    // The producer's advances, which keep its kerning and letter spacing. A ligature's letters
    // share its advance unevenly: such a word keeps the font's own advances and only its end.
    static void keep_advances(Item& item, const ParagraphWord& old) {
        bool even = true;
        double recorded = 0, own = 0;
        for (std::size_t k = 0; k < item.glyphs.size(); ++k) {
            even = even && std::fabs(old.advances[k] - item.advances[k]) <= 0.25 * item.glyphs[k].size;
            recorded += old.advances[k];
            own += item.advances[k];
        }
        if (!even) {
            item.glyphs.back().shift = recorded - own;
            item.advances.back() += recorded - own;
            return;
        }
        for (std::size_t k = 0; k < item.glyphs.size(); ++k) {
            item.glyphs[k].shift = old.advances[k] - item.advances[k];
            item.advances[k] = old.advances[k];
        }
    }

    // The space after a word and, for a word the paragraph broke at a line end, its hyphen.
    void finish_item(Item& item) {
        const NewWord& w = *item.word;
        if (item.glyphs.empty())
            return;
        const int style = w.runs.back();
        const PlacedGlyph& last = item.glyphs.back();
        const double scale = style_of(style).size / (record_.size > 0 ? record_.size : 12);
        WritingFont& font = fonts_.font(last.font);
        if (font.has(U' ')) {
            item.space = glyph(last.font, U' ', style);
            item.space_natural = natural(*item.space, U' ');
        }
        item.space_width = record_.word_space > 0 ? record_.word_space * scale
                                                  : (item.space ? item.space_natural : 0.25 * style_of(style).size);
        if (w.old >= 0) {
            const ParagraphWord& old = record_.words[static_cast<std::size_t>(w.old)];
            if (old.hyphen_at > 0 && static_cast<std::size_t>(old.hyphen_at) < item.glyphs.size()) {
                item.split = old.hyphen_at;
                const int run = w.runs[static_cast<std::size_t>(old.hyphen_at) - 1];
                const int f =
                    fonts_.font_for_char(run, item.glyphs[static_cast<std::size_t>(old.hyphen_at) - 1].font, U'-');
                if (f >= 0) {
                    item.hyphen = glyph(f, U'-', run);
                    item.hyphen_advance = natural(item.hyphen, U'-');
                } else {
                    item.split = -1;
                }
            }
        }
    }

    // For each code point of a stretch in the document's own copy of one of the paragraph's fonts,
    // the kerning its producer set the same two letters with; empty when it set none.
    std::vector<double> producers_kerning(int font, std::u32string_view stretch) {
        const int source = fonts_.paragraph_font(font);
        if (source < 0)
            return {};
        learn_pairs();
        std::vector<double> adjustments(stretch.size(), 0);
        bool kerned = false;
        for (std::size_t k = 0; k + 1 < stretch.size(); ++k) {
            auto it = pairs_.find({source, stretch[k], stretch[k + 1]});
            // The same pair set differently in two places is spacing of a line (justification,
            // a font stretched to fill it), not kerning.
            if (it == pairs_.end() || it->second.most - it->second.least > 0.02)
                continue;
            adjustments[k] = (it->second.least + it->second.most) / 2;
            kerned = kerned || adjustments[k] != 0;
        }
        return kerned ? adjustments : std::vector<double>{};
    }

    // What the producer added to the font's advance of each pair of letters of one run within a
    // word, in units of the size. A ligature's letters share one advance and teach nothing.
    void learn_pairs() {
        if (pairs_learned_)
            return;
        pairs_learned_ = true;
        for (const ParagraphWord& word : record_.words) {
            const std::u32string text = code_points(word.text);
            for (std::size_t k = 0; k + 1 < text.size() && k + 1 < word.runs.size(); ++k) {
                const int run = word.runs[k];
                if (run != word.runs[k + 1] || run < 0 || static_cast<std::size_t>(run) >= record_.runs.size() ||
                    static_cast<int>(k) + 1 == word.hyphen_at)
                    continue;
                const TextRun& r = record_.runs[static_cast<std::size_t>(run)];
                const int own = fonts_.own(r.font);
                if (own < 0 || r.size <= 0 || !fonts_.font(own).has(text[k]))
                    continue;
                const double added = word.advances[k] / r.size - fonts_.font(own).advance(text[k]);
                if (std::fabs(added) > 0.3)
                    continue;
                auto [it, fresh] = pairs_.try_emplace({r.font, text[k], text[k + 1]}, Spread{added, added});
                it->second.least = std::min(it->second.least, added);
                it->second.most = std::max(it->second.most, added);
            }
        }
    }

    // Where the paragraph broke words with line-end hyphens and reads Turkish, the new text may
    // break words at their syllables too, but only when that brings the line count nearer the
    // paragraph's own.
    void hyphenate_if_closer(double width) {
        const auto& old = record_.words;
        if (old.empty() || !reads_turkish(record_.text) ||
            std::none_of(old.begin(), old.end(), [](const ParagraphWord& w) { return w.hyphen_at >= 0; }))
            return;
        const int own_lines = old.back().line + (old.back().hyphen_at >= 0 ? 2 : 1);
        for (Item& item : items_)
            if (item.split < 0)
                item.breaks = hyphenation_points(item.word->text);
        std::vector<Line> plain = std::move(lines_);
        lines_.clear();
        break_lines(width, true);
        auto distance = [&](const std::vector<Line>& lines) { return std::abs(int(lines.size()) - own_lines); };
        if (distance(lines_) < distance(plain))
            return;
        lines_ = std::move(plain);
        for (Item& item : items_)
            if (!item.breaks.empty())
                item.split = -1;
    }

    // The longest first part of the item, at one of its syllable breaks, that fits in room with
    // its hyphen; its hyphen is set then. -1 when none fits.
    int syllable_break(Item& item, double room) {
        for (auto at = item.breaks.rbegin(); at != item.breaks.rend(); ++at) {
            const auto k = static_cast<std::size_t>(*at);
            const int run = item.word->runs[k - 1];
            const int font = fonts_.font_for_char(run, item.glyphs[k - 1].font, U'-');
            if (font < 0)
                return -1;
            PlacedGlyph hyphen = glyph(font, U'-', run);
            const double advance = natural(hyphen, U'-');
            if (item.width(0, *at) + advance <= room) {
                item.split = *at;
                item.hyphen = std::move(hyphen);
                item.hyphen_advance = advance;
                return *at;
            }
        }
        return -1;
    }

    bool follows_on_old_line(int a, int b) const {
        const NewWord& x = words_[static_cast<std::size_t>(a)];
        const NewWord& y = words_[static_cast<std::size_t>(b)];
        if (x.old < 0 || y.old != x.old + 1)
            return false;
        return !record_.words[static_cast<std::size_t>(x.old)].ends_line;
    }

    bool old_break_between(int a, int b) const {
        const NewWord& x = words_[static_cast<std::size_t>(a)];
        const NewWord& y = words_[static_cast<std::size_t>(b)];
        return x.old >= 0 && y.old == x.old + 1 && record_.words[static_cast<std::size_t>(x.old)].ends_line &&
               record_.words[static_cast<std::size_t>(x.old)].hyphen_at < 0;
    }

    // Where one of the paragraph's lines ends, when the next word would have fitted on it: the
    // producer ended a paragraph there (one the grouping joined to the next) or broke the line.
    bool deliberate_end(int a, int b, double width) const {
        if (!old_break_between(a, b))
            return false;
        const ParagraphWord& last = record_.words[static_cast<std::size_t>(words_[static_cast<std::size_t>(a)].old)];
        double right = last.hyphen_at >= 0 ? last.second_x : last.x;
        for (std::size_t k = last.hyphen_at >= 0 ? static_cast<std::size_t>(last.hyphen_at) : 0;
             k < last.advances.size(); ++k)
            right += last.advances[k];
        const Item& before = items_[static_cast<std::size_t>(a)];
        return right + before.space_width + items_[static_cast<std::size_t>(b)].whole() <= width - 0.5;
    }

    double fragment_width(const Fragment& f) const {
        const Item& item = items_[static_cast<std::size_t>(f.item)];
        const int n = static_cast<int>(item.glyphs.size());
        switch (f.part) {
        case Fragment::first:
            return item.width(0, item.split) + item.hyphen_advance;
        case Fragment::second:
            return item.width(item.split, n);
        default:
            return item.whole();
        }
    }

    // Lines are filled greedily at the paragraph's word space. Where the words on both sides
    // of one of the paragraph's own line ends are unchanged, the line ends there unless the
    // next word clearly fits; words that followed each other on one old line may take the
    // producer's tighter spacing (TeX shrinks spaces). With hyphenate, a word that does not fit
    // may break at one of its syllables.
    void break_lines(double width, bool hyphenate) {
        Line line;
        double used = 0;
        int spaces = 0;
        int previous = -1;
        auto avail = [&] { return width - line.indent; };
        auto end_line = [&](bool hard) {
            line.hard_end = hard;
            lines_.push_back(std::move(line));
            line = {};
            used = 0;
            spaces = 0;
        };
        // A line starts where the paragraph's own line its first word began did; else at the
        // first-line indent or the left edge.
        auto start = [&](int i, Fragment::Part part) {
            line.indent = lines_.empty() ? record_.indent : 0;
            const NewWord& w = words_[static_cast<std::size_t>(i)];
            if (w.old < 0)
                return;
            const ParagraphWord& old = record_.words[static_cast<std::size_t>(w.old)];
            if (part == Fragment::second)
                line.indent = old.second_x;
            else if (w.old == 0 || (record_.words[static_cast<std::size_t>(w.old) - 1].ends_line &&
                                    record_.words[static_cast<std::size_t>(w.old) - 1].hyphen_at < 0))
                line.indent = old.x;
        };
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            Item& item = items_[static_cast<std::size_t>(i)];
            if (item.glyphs.empty()) {  // an empty hard line
                if (!line.fragments.empty())
                    end_line(true);
                end_line(true);
                previous = -1;
                continue;
            }
            if (!line.fragments.empty() && deliberate_end(previous, i, width)) {
                line.producers_end = true;
                end_line(true);
            }
            if (!line.fragments.empty()) {
                const Item& before = items_[static_cast<std::size_t>(previous)];
                const double added = before.space_width + item.whole();
                const double shrink = follows_on_old_line(previous, i) ? 0.35 * before.space_width * (spaces + 1) : 0;
                const bool fits = used + added <= avail() + shrink + 0.01;
                const bool clearly = used + added <= avail() - std::max(1.0, 0.5 * before.space_width);
                const bool keep_old_end = old_break_between(previous, i) && !clearly;
                // A word the paragraph broke at this line's end breaks there again unless it
                // clearly fits whole.
                const bool old_split = item.split > 0 && !clearly;
                if (keep_old_end || !fits || old_split) {
                    const double room = avail() + shrink + 0.01 - used - before.space_width;
                    const bool split_fits = (old_split && item.width(0, item.split) + item.hyphen_advance <= room) ||
                                            (hyphenate && !fits && item.split < 0 && syllable_break(item, room) > 0);
                    if (!keep_old_end && split_fits) {
                        line.fragments.push_back({i, Fragment::first});
                        end_line(false);
                        start(i, Fragment::second);
                        line.fragments.push_back({i, Fragment::second});
                        used = fragment_width(line.fragments.back());
                        previous = i;
                        if (item.word->hard_break_after)
                            end_line(true);
                        continue;
                    }
                    end_line(false);
                } else {
                    used += before.space_width;
                    ++spaces;
                }
            }
            if (line.fragments.empty())
                start(i, Fragment::whole);
            line.fragments.push_back({i, Fragment::whole});
            used += item.whole();
            previous = i;
            if (item.word->hard_break_after)
                end_line(true);
        }
        if (!line.fragments.empty())
            end_line(true);
    }

    // The old line a line repeats exactly, word for word and half for half, or -1.
    int repeated_old_line(const Line& line) const {
        int old_line = -1;
        int expected = -1;
        for (std::size_t k = 0; k < line.fragments.size(); ++k) {
            const Fragment& f = line.fragments[k];
            const NewWord& w = words_[static_cast<std::size_t>(f.item)];
            if (w.old < 0 || (expected >= 0 && w.old != expected))
                return -1;
            const ParagraphWord& old = record_.words[static_cast<std::size_t>(w.old)];
            const int starts = f.part == Fragment::second ? old.line + 1 : old.line;
            if (k == 0)
                old_line = starts;
            if (starts != old_line || (f.part != Fragment::whole) != (old.hyphen_at >= 0 && f.part != Fragment::whole))
                return -1;
            if (k == 0 && w.old > 0 && f.part != Fragment::second) {
                const ParagraphWord& before = record_.words[static_cast<std::size_t>(w.old) - 1];
                if (!before.ends_line || before.line != old_line - 1)
                    return -1;
            }
            expected = w.old + 1;
        }
        const Fragment& end = line.fragments.back();
        const ParagraphWord& last =
            record_.words[static_cast<std::size_t>(words_[static_cast<std::size_t>(end.item)].old)];
        const bool ends = end.part == Fragment::first || (last.ends_line && last.hyphen_at < 0) ||
                          (end.part == Fragment::second && last.ends_line);
        return ends ? old_line : -1;
    }

    double start_of(const Fragment& f) const {
        const ParagraphWord& old =
            record_.words[static_cast<std::size_t>(words_[static_cast<std::size_t>(f.item)].old)];
        return f.part == Fragment::second ? old.second_x : old.x;
    }

    LaidLine set_line(std::size_t index, double left, double width) {
        const Line& line = lines_[index];
        LaidLine laid;
        if (line.fragments.empty()) {
            laid.blank = true;
            return laid;
        }
        std::vector<double> widths;
        double total = 0;
        for (const Fragment& f : line.fragments) {
            widths.push_back(fragment_width(f));
            total += widths.back();
        }
        // The gaps after each fragment but the last.
        std::vector<double> gaps;
        for (std::size_t k = 0; k + 1 < line.fragments.size(); ++k) {
            gaps.push_back(items_[static_cast<std::size_t>(line.fragments[k].item)].space_width);
            total += gaps.back();
        }
        double x = left + line.indent;
        const double room = width - line.indent;
        const bool last = index + 1 == lines_.size() || line.hard_end;
        // A line the paragraph had keeps its words' places while it keeps its role: the old last
        // line, no longer last, is set like the lines before it.
        const int old = repeated_old_line(line);
        const bool old_last = line.producers_end ||
                              (old >= 0 && old == record_.words.back().line + (record_.words.back().hyphen_at >= 0));
        if (old >= 0 && old_last == last) {
            x = left + start_of(line.fragments.front());
            for (std::size_t k = 0; k < gaps.size(); ++k)
                gaps[k] = start_of(line.fragments[k + 1]) - (start_of(line.fragments[k]) + widths[k]);
        } else if (record_.alignment == Alignment::justified && !last && !gaps.empty()) {
            const double extra = (room - total) / static_cast<double>(gaps.size());
            for (double& g : gaps)
                g += extra;
        } else if (record_.alignment == Alignment::centred) {
            x = left + (box_width_ - total) / 2;
        } else if (record_.alignment == Alignment::right) {
            x = left + box_width_ - total;
        }
        laid.glyphs.origin = {x, 0};
        laid.x0 = x;
        double pen = x;
        for (std::size_t k = 0; k < line.fragments.size(); ++k) {
            const Fragment& f = line.fragments[k];
            const Item& item = items_[static_cast<std::size_t>(f.item)];
            const int n = static_cast<int>(item.glyphs.size());
            const int from = f.part == Fragment::second ? item.split : 0;
            const int to = f.part == Fragment::first ? item.split : n;
            if (k > 0)
                laid.text += ' ';
            for (int g = from; g < to; ++g) {
                laid.glyphs.glyphs.push_back(item.glyphs[static_cast<std::size_t>(g)]);
                append_utf8(laid.text, item.word->text[static_cast<std::size_t>(g)]);
            }
            if (f.part == Fragment::first) {
                laid.glyphs.glyphs.push_back(item.hyphen);
                laid.text += '-';
            }
            pen += widths[k];
            if (k < gaps.size()) {
                if (item.space) {
                    PlacedGlyph space = *item.space;
                    space.shift = gaps[k] - item.space_natural;
                    laid.glyphs.glyphs.push_back(space);
                } else {
                    laid.glyphs.glyphs.back().shift += gaps[k];
                }
                pen += gaps[k];
            }
        }
        laid.x1 = pen;
        return laid;
    }

    struct Spread {
        double least, most;
    };

    const ParagraphRecord& record_;
    const std::vector<NewWord>& words_;
    FontChoice& fonts_;
    std::vector<Item> items_;
    double box_width_;
    std::vector<Line> lines_;
    std::map<std::tuple<int, char32_t, char32_t>, Spread> pairs_;  // by paragraph font and letters
    bool pairs_learned_ = false;
};

}  // namespace

std::vector<LaidLine> lay_out(const ParagraphRecord& record, const std::vector<NewWord>& words, FontChoice& fonts,
                              double left, double width, double box_width) {
    Layout layout(record, words, fonts, box_width);
    return layout.run(left, width);
}

}  // namespace velumo::engine
