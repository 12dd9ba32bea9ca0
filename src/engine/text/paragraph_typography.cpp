// How a paragraph is set: its fonts, the runs and words drawn in them, its alignment, first-line
// indent and word space, read from the spans of its lines. Rewriting uses these to give edited
// text the paragraph's own look.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "detail/text_geometry_steps.h"
#include "engine/base/unicode_text.h"
#include "mupdf/error.h"

namespace velumo::engine {

namespace {

// "ABCDEF+LiberationSerif" is a subset of LiberationSerif.
std::string without_subset_tag(const std::string& name) {
    // The length must exceed seven, so at least one character follows the plus: "ABCDEF+" alone is
    // returned as it is, and so is "Abcdef+X", whose tag is not six capitals.
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        return name.substr(7);
    return name;
}

bool contains_word(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// What makes two code points belong to one run. Equality is exact, down to the doubles, so the
// slightest difference in size or rise starts a new run; style_of flattens tiny rises for that
// reason.
struct Style {
    // An identity, not a name: FontSearch::match compares it with the address of the font MuPDF
    // loads.
    std::uintptr_t font;
    double size;
    std::uint32_t color;
    double rise;
    bool operator==(const Style&) const = default;
};

// One code point of the paragraph in reading order, in the text's frame.
struct Glyph {
    char32_t c;
    double x;        // origin along the line
    double advance;  // to the next code point's origin within its word, else its own advance
    Style style;
};

// Fills the record in two phases: add_line for the lines in order, counting from 0, then finish
// once. The record's fonts, runs and words should be empty at the start, because indices into them
// are taken from their sizes and from the builder's own parallel lists. Pointers to the spans are
// kept, so the lines have to outlive the builder.
class Builder {
public:
    Builder(ParagraphRecord& record, const std::vector<LineRecord>& lines, const Rect& page)
        : record_(record), page_(page) {
        // Spans of all lines are gathered up front, so font_of can look up a font's name and flags
        // from its key alone.
        for (const LineRecord& line : lines)
            for (const TextSpan& span : line.spans)
                seen_spans_.push_back(&span);
    }

    // Works in three steps: collect the line's code points with origins and advances, correct the
    // advances, then cut words and runs at the blanks. The edges measured on the way serve
    // set_alignment later.
    void add_line(const LineRecord& line, int index) {
        std::vector<Glyph> glyphs;
        const TextSpan* previous = nullptr;
        for (const TextSpan& span : line.spans) {
            // Two spans may stand apart with no space character between them. The blank put in
            // here has no width and ends the word; it reaches neither a word nor a run, since
            // blanks are skipped below.
            if (previous && _gap_reads_as_space(*previous, span))
                glyphs.push_back({U' ', span.bbox.x0, 0, style_of(span, line)});
            const std::u32string text = code_points(span.text);
            // Stops at the shorter of text and origins. Advances are read with the same index, so
            // there must be at least as many of them as steps taken here.
            for (std::size_t k = 0; k < text.size() && k < span.origins.size(); ++k)
                glyphs.push_back({text[k], span.origins[k].x, span.advances[k], style_of(span, line)});
            previous = &span;
        }
        // Within a word, the distance to the next origin keeps the producer's kerning and letter
        // spacing. The letters of a ligature share one origin; the last takes its advance.
        for (std::size_t k = 0; k < glyphs.size();) {
            // The half-open range from k to end holds code points on one origin. With "f" and "i"
            // of a ligature both at 100 and the next letter at 106, "f" gets 0 and "i" gets 6.
            std::size_t end = k + 1;
            while (end < glyphs.size() && !is_blank(glyphs[end].c) && glyphs[end].x <= glyphs[k].x + 0.01)
                ++end;
            double advance = glyphs[end - 1].advance;
            // Inside a word the distance between origins replaces the font's own advance. At a
            // word's end there is no next letter to measure to, so a group falls back to the
            // larger of its first and last advances, as either may carry the ligature's width.
            if (end < glyphs.size() && !is_blank(glyphs[k].c) && !is_blank(glyphs[end].c))
                advance = glyphs[end].x - glyphs[k].x;
            else if (end - k > 1)
                advance = std::max(advance, glyphs[k].advance);
            // Zeros before the last member let a plain sum of advances give the word's width,
            // which for_each_gap relies on.
            for (std::size_t j = k; j < end; ++j)
                glyphs[j].advance = j + 1 == end ? advance : 0;
            k = end;
        }
        LineEdges edges{0, 0, 0, false};
        for (const Glyph& g : glyphs) {
            if (is_blank(g.c))
                continue;
            edges.left = edges.found ? std::min(edges.left, g.x) : g.x;
            edges.right = edges.found ? std::max(edges.right, g.x + g.advance) : g.x + g.advance;
            edges.found = true;
        }
        edges.size = line.size;
        // A line of blanks is pushed too, with zero edges, so that a position in this list equals
        // the line index stored in the words.
        lines_.push_back(edges);

        bool in_word = false;
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            const Glyph& g = glyphs[k];
            if (is_blank(g.c)) {
                in_word = false;
                continue;
            }
            // Has to come before run_of: start_word adds the separating space to the run still
            // current, and run_of may open a new one for this letter.
            if (!in_word)
                start_word(g, index);
            in_word = true;
            ParagraphWord& word = record_.words.back();
            const int run = run_of(g.style);
            append_utf8(word.text, g.c);
            append_utf8(record_.runs[static_cast<std::size_t>(run)].text, g.c);
            // Runs and advances get one entry per code point, not per byte of the UTF-8 text.
            // join_broken_words erases by code point index and depends on this.
            word.runs.push_back(run);
            word.advances.push_back(g.advance);
        }
        // The line test keeps a line without words from marking the last word of an earlier one.
        if (!record_.words.empty() && record_.words.back().line == index)
            record_.words.back().ends_line = true;
    }

    // The order matters: joining settles which words end a line and which carry a break, the
    // alignment test for two lines measures gaps from that, and the word space depends on the
    // alignment.
    std::vector<std::uintptr_t> finish() {
        join_broken_words();
        set_alignment();
        set_word_space();
        // start_word puts a space on the current run before it is known whether the next word
        // shares its style. Where the style changes, that space is left dangling: "plain "
        // followed by a bold run becomes "plain".
        for (TextRun& run : record_.runs)
            while (!run.text.empty() && run.text.back() == ' ')
                run.text.pop_back();
        return keys_;
    }

private:
    struct LineEdges {
        double left, right, size;
        bool found;
    };

    // A span without a size takes its line's. The rise is positive when the span's origin has a
    // smaller y than the line's, and offsets under 0.2 become 0, so that jitter in the baseline
    // does not split runs.
    Style style_of(const TextSpan& span, const LineRecord& line) {
        const double rise = line.origin.y - span.origin.y;
        return {span.font_key, span.size > 0 ? span.size : line.size, span.color, std::fabs(rise) < 0.2 ? 0 : rise};
    }

    // Gives the index of a font in the record, adding it at first sight. The keys and
    // record_.fonts grow together, so entry i of one describes entry i of the other, which
    // FontSearch also counts on.
    int font_of(const Style& style) {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == style.font)
                return static_cast<int>(i);
        keys_.push_back(style.font);
        ParagraphFont font;
        // The first span with this key describes the font, and the loop ends there. Weight and
        // slant are also read from the name, for fonts whose flags do not tell them.
        for (const TextSpan* span : spans_with_font(style.font)) {
            font.name = without_subset_tag(span->font);
            font.serif = (span->flags & SPAN_SERIF) != 0;
            font.fixed_pitch = (span->flags & SPAN_MONOSPACED) != 0;
            font.bold = (span->flags & SPAN_BOLD) != 0 || contains_word(font.name, "Bold");
            font.italic = (span->flags & SPAN_ITALIC) != 0 || contains_word(font.name, "Italic") ||
                          contains_word(font.name, "Oblique");
            break;
        }
        record_.fonts.push_back(font);
        return static_cast<int>(record_.fonts.size()) - 1;
    }

    std::vector<const TextSpan*> spans_with_font(std::uintptr_t key) const {
        std::vector<const TextSpan*> found;
        for (const TextSpan* span : seen_spans_)
            if (span->font_key == key)
                found.push_back(span);
        return found;
    }

    // Compares with the latest run alone, because runs follow the reading order: text that goes
    // from regular to bold and back makes three runs, not two.
    int run_of(const Style& style) {
        if (!runs_.empty() && runs_.back() == style) {
            return static_cast<int>(record_.runs.size()) - 1;
        }
        runs_.push_back(style);
        TextRun run;
        run.font = font_of(style);
        run.size = style.size;
        // The colour is packed as 0xRRGGBB and becomes three parts from 0 to 1: 0xFF8000 gives 1,
        // about 0.502, and 0.
        run.color = {((style.color >> 16) & 0xFF) / 255.0, ((style.color >> 8) & 0xFF) / 255.0,
                     (style.color & 0xFF) / 255.0};
        run.rise = style.rise;
        record_.runs.push_back(run);
        return static_cast<int>(record_.runs.size()) - 1;
    }

    // The space between words goes to the run of the word before, and so does a line change, which
    // leaves no other trace in the run's text.
    void start_word(const Glyph& g, int line) {
        if (!record_.words.empty() && !record_.runs.empty())
            record_.runs.back().text += ' ';
        ParagraphWord word;
        word.line = line;
        word.x = g.x;
        record_.words.push_back(std::move(word));
    }

    // A word a line-end hyphen broke ("öğren-" above "cilerin") is one word, as in the text.
    void join_broken_words() {
        auto& words = record_.words;
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            ParagraphWord& a = words[i];
            ParagraphWord& b = words[i + 1];
            if (!a.ends_line || b.line != a.line + 1 || !_hyphen_breaks_word(a.text, b.text))
                continue;
            // The hyphen's index counts code points: "öğren-" has six, so it is 5. Once the hyphen
            // is gone, the same number is the index of the first letter from the next line, and
            // hyphen_at keeps it.
            const std::size_t hyphen = code_point_count(a.text) - 1;
            std::u32string joined = code_points(a.text);
            joined.pop_back();
            joined += code_points(b.text);
            a.text.clear();
            for (char32_t c : joined)
                append_utf8(a.text, c);
            // The hyphen's run and advance leave with it before those of the second half are
            // appended; otherwise the letters after the break would be off by one against both
            // lists.
            a.runs.erase(a.runs.begin() + static_cast<std::ptrdiff_t>(hyphen));
            a.advances.erase(a.advances.begin() + static_cast<std::ptrdiff_t>(hyphen));
            a.runs.insert(a.runs.end(), b.runs.begin(), b.runs.end());
            a.advances.insert(a.advances.end(), b.advances.begin(), b.advances.end());
            a.hyphen_at = static_cast<int>(hyphen);
            a.ends_line = b.ends_line;
            // The joined word keeps the first half's line and x, so the start of the second half
            // has to be stored apart.
            a.second_x = b.x;
            // Comes last because b refers to the element being erased and is not valid afterwards.
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }

    // Justified: every line but the last reaches both edges; centred and right: the middles or
    // the right edges agree while the left edges do not.
    void set_alignment() {
        const std::size_t n = lines_.size();
        if (n == 0)
            return;
        // Eight percent of the type size, but at least one point: 1.0 at size 11, 1.6 at size 20.
        // The paragraph's size must therefore be set before finish is called.
        const double tolerance = std::max(1.0, 0.08 * record_.size);
        // The first line is left out of the body's left edge when there are others, so an indent
        // cannot hide in it. Left edges of 90, 72 and 72 give a body edge of 72 and an indent of
        // 18.
        double body_left = lines_.size() > 1 ? lines_[1].left : lines_[0].left;
        for (std::size_t i = 1; i < n; ++i)
            body_left = std::min(body_left, lines_[i].left);
        if (n > 1 && lines_[0].left - body_left > 0.5)
            record_.indent = lines_[0].left - body_left;
        if (n == 1) {
            // A line alone is centred when it stands in the middle of the page, away from the
            // left margin (a title).
            const double middle = (lines_[0].left + lines_[0].right) / 2;
            const double page_middle = (page_.x0 + page_.x1) / 2;
            // On a page 600 wide starting at 0, a line of size 12 counts as centred if its middle
            // lies from 298 to 302 and it starts beyond 90. Otherwise the alignment stays as it
            // came.
            if (std::fabs(middle - page_middle) <= std::max(2.0, 0.1 * record_.size) &&
                lines_[0].left > page_.x0 + 0.15 * page_.width())
                record_.alignment = Alignment::centred;
            return;
        }
        double right = lines_[0].right;
        for (const LineEdges& l : lines_)
            right = std::max(right, l.right);
        auto all = [&](std::size_t from, std::size_t to, auto test) {
            for (std::size_t i = from; i < to; ++i)
                if (!test(lines_[i]))
                    return false;
            return true;
        };
        // Leaves out the first line, which may be indented, just as the next test leaves out the
        // last, which may be short.
        const bool lefts = all(1, n, [&](const LineEdges& l) { return std::fabs(l.left - body_left) <= tolerance; });
        const bool rights = all(0, n - 1, [&](const LineEdges& l) { return right - l.right <= tolerance; });
        const bool all_rights = all(0, n, [&](const LineEdges& l) { return right - l.right <= tolerance; });
        const double middle = (lines_[0].left + lines_[0].right) / 2;
        const bool middles =
            all(0, n, [&](const LineEdges& l) { return std::fabs((l.left + l.right) / 2 - middle) <= tolerance; });
        // Two lines say little: the first may end at the edge by chance. A stretched first line
        // (wider gaps than the last) tells justified text from ragged.
        const bool stretched = n > 2 || gaps_of(0) > gaps_of(n - 1) * 1.05;
        // Lines from 72 to 500, 499 and 300 are justified: the left edges agree, and so do the
        // right ones but for the last. Middles are tested before right edges, so centred wins when
        // both agree. If no case fits, the record's alignment is left alone.
        if (lefts && rights && !all_rights && stretched)
            record_.alignment = Alignment::justified;
        else if (lefts && all_rights)
            record_.alignment = Alignment::justified;
        else if (!lefts && middles)
            record_.alignment = Alignment::centred;
        else if (!lefts && all_rights)
            record_.alignment = Alignment::right;
    }

    // The mean gap between the words of a line, in points; 0 without gaps.
    double gaps_of(std::size_t line) const {
        double sum = 0;
        int count = 0;
        for_each_gap([&](std::size_t l, double gap) {
            if (l == line)
                sum += gap, ++count;
        });
        return count ? sum / count : 0;
    }

    template <class Visit>
    void for_each_gap(Visit visit) const {
        const auto& words = record_.words;
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            const ParagraphWord& a = words[i];
            const ParagraphWord& b = words[i + 1];
            // Gaps exist between neighbours on one line. A rejoined word is skipped as the left
            // neighbour, because its advances span two lines and x plus their sum is not where it
            // ends.
            if (a.ends_line || b.line != a.line || a.hyphen_at >= 0)
                continue;
            double width = 0;
            for (double w : a.advances)
                width += w;
            // A word at 100 with advances 6, 5 and 7 ends at 118, so a neighbour at 121 gives a
            // gap of 3.
            visit(static_cast<std::size_t>(a.line), b.x - (a.x + width));
        }
    }

    // The natural space: justified lines are stretched, so their last line (or their narrowest
    // gap) tells it; other paragraphs set every gap at it.
    void set_word_space() {
        std::vector<double> last, all;
        const std::size_t final_line = lines_.empty() ? 0 : lines_.size() - 1;
        for_each_gap([&](std::size_t line, double gap) {
            // Words that touch or overlap say nothing about the space and would drag the minimum
            // down to zero or below.
            if (gap <= 0)
                return;
            all.push_back(gap);
            if (line == final_line)
                last.push_back(gap);
        });
        // Needs at least one value, which the callers check. It takes a copy to sort; for an even
        // count it picks the upper middle value, 3.1 out of 2.8, 3.0, 3.1 and 3.4.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // The narrowest gap serves when the last justified line has no usable one, for instance
        // when it holds a single word. Without gaps anywhere the word space is not set.
        if (record_.alignment == Alignment::justified && !last.empty())
            record_.word_space = median(last);
        else if (record_.alignment == Alignment::justified && !all.empty())
            record_.word_space = *std::min_element(all.begin(), all.end());
        else if (!all.empty())
            record_.word_space = median(all);
    }

    ParagraphRecord& record_;
    Rect page_;
    std::vector<std::uintptr_t> keys_;
    // The style of each entry in record_.runs, at the same index, kept in its raw form for the
    // exact comparison in run_of.
    std::vector<Style> runs_;
    std::vector<LineEdges> lines_;
    std::vector<const TextSpan*> seen_spans_;
};

// The fonts MuPDF loads for a resource dictionary's /Font entries, and those of the forms it
// draws, matched against the wanted keys.
class FontSearch {
public:
    FontSearch(pdf_document* doc, ParagraphRecord& record, const std::vector<std::uintptr_t>& keys)
        : doc_(doc), record_(record), keys_(keys) {}

    // Walks resources depth first and stops early once the fonts are found. Object numbers seen
    // before are skipped, which breaks cycles among forms; a dictionary stored directly has number
    // 0 and cannot be recognised that way, so the depth limit bounds those.
    void look_in(pdf_obj* resources, int depth) {
        if (!resources || depth > 8 || done())
            return;
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, resources); });
        if (num > 0 && std::find(visited_.begin(), visited_.end(), num) != visited_.end())
            return;
        visited_.push_back(num);
        pdf_obj* fonts =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, resources, PDF_NAME(Font)); });
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, fonts); });
        for (int i = 0; i < n; ++i) {
            pdf_obj* font = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_val(ctx, fonts, i); });
            match(resources, font);
        }
        pdf_obj* xobjects =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, resources, PDF_NAME(XObject)); });
        const int m = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, xobjects); });
        // Images are listed here as well; having no resources of their own, they end at the null
        // check.
        for (int i = 0; i < m; ++i)
            look_in(mu::call([&](fz_context* ctx) noexcept {
                        return pdf_dict_get(ctx, pdf_dict_get_val(ctx, xobjects, i), PDF_NAME(Resources));
                    }),
                    depth + 1);
    }

private:
    // Also true when the record has no fonts, so nothing is searched then.
    bool done() const {
        return std::all_of(record_.fonts.begin(), record_.fonts.end(),
                           [](const ParagraphFont& f) { return f.xref > 0; });
    }

    void match(pdf_obj* resources, pdf_obj* font) {
        std::uintptr_t loaded = 0;
        try {
            loaded = mu::call([&](fz_context* ctx) noexcept {
                pdf_font_desc* desc = pdf_load_font(ctx, doc_, resources, font);
                // The address serves as a number to compare and is not followed after the drop. A
                // match depends on MuPDF handing back the same font object the spans were drawn
                // with.
                const auto key = reinterpret_cast<std::uintptr_t>(desc->font);
                pdf_drop_font(ctx, desc);
                return key;
            });
        } catch (const mu::Error&) {
            return;  // a font MuPDF cannot load draws none of the paragraph
        }
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, font); });
        // The first object that matches keeps its place, so a font listed again under another name
        // does not overwrite it.
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == loaded && record_.fonts[i].xref == 0)
                record_.fonts[i].xref = num;
    }

    pdf_document* doc_;
    ParagraphRecord& record_;
    const std::vector<std::uintptr_t>& keys_;
    std::vector<int> visited_;
};

}  // namespace

// Tells a hyphen set at a line's end from one that belongs to the text: it must follow a letter
// and be followed by a lower-case one. "öğren-" and "cilerin" join; "1990-" and "1995" do not, nor
// do "Anglo-" and "Saxon".
bool _hyphen_breaks_word(const std::string& before, const std::string& after) {
    const std::u32string a = code_points(before);
    const std::u32string b = code_points(after);
    if (a.size() < 2 || b.empty())
        return false;
    const char32_t mark = a.back();
    const bool hyphen = mark == U'-' || mark == U'\u2010' || mark == U'\u00AD';
    return hyphen && is_letter(a[a.size() - 2]) && is_lower_letter(b.front());
}

// The returned keys run parallel to record.fonts and are what _find_font_objects expects.
// Positions are shifted after finish, since joining copies a word's x into second_x.
std::vector<std::uintptr_t> _read_typography(ParagraphRecord& record, const std::vector<LineRecord>& lines, double left,
                                             const Rect& page) {
    Builder builder(record, lines, page);
    for (std::size_t i = 0; i < lines.size(); ++i)
        builder.add_line(lines[i], static_cast<int>(i));
    auto keys = builder.finish();
    // Word positions are kept from the paragraph's left edge, so that they move with it.
    for (ParagraphWord& word : record.words) {
        word.x -= left;
        if (word.hyphen_at >= 0)
            word.second_x -= left;
    }
    return keys;
}

// The resources may be inherited from a parent in the page tree, so a plain lookup on the page
// object could miss them. Fonts that are not matched keep the xref they had.
void _find_font_objects(pdf_page* page, ParagraphRecord& record, const std::vector<std::uintptr_t>& keys) {
    pdf_obj* resources = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Resources)); });
    FontSearch search(page->doc, record, keys);
    search.look_in(resources, 0);
}

}  // namespace velumo::engine
