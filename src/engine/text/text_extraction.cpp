/*
 * Runs MuPDF's structured text extraction on a page and copies the result into records of its own.
 * Characters come from extract for a whole page or from extract_drawn for loose content operators;
 * for_each_text_line then hands the text lines to a reader that cuts them into spans, words or
 * whole lines. MuPDF's text page must stay alive while a reader walks it, since blocks, lines and
 * characters are linked lists inside it. ExtractedText keeps one such page so that several
 * readings can share it.
 */
#include "text_extraction.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "detail/text_geometry_steps.h"
#include "engine/base/unicode_text.h"
#include "text_frame.h"

namespace velumo::engine {

namespace {

// White space is kept so that line texts keep the spaces between words; ligatures are expanded so
// that rewritten text is plain letters.
constexpr int TEXT_FLAGS = FZ_STEXT_PRESERVE_WHITESPACE;

// The holder adopts the new text page and so owns it. The flags decide which kinds of block the
// page gets, so each caller asks for just what it reads.
mu::STextPageHolder extract(pdf_page* page, int flags) {
    return mu::STextPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_options options{};
        options.flags = flags;
        return fz_new_stext_page_from_page(ctx, &page->super, &options);
    }));
}

// Which corner is leftmost or topmost depends on the way the text runs, so all four count. For
// text running down the page, ul (100, 50), ur (100, 60), ll (90, 50) and lr (90, 60) give the box
// 90, 50, 100, 60.
Rect rect_of(const fz_quad& q) {
    return {std::min({q.ul.x, q.ur.x, q.ll.x, q.lr.x}), std::min({q.ul.y, q.ur.y, q.ll.y, q.lr.y}),
            std::max({q.ul.x, q.ur.x, q.ll.x, q.lr.x}), std::max({q.ul.y, q.ur.y, q.ll.y, q.lr.y})};
}

Rect rect_of(const fz_rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Style bits are a property of the font; a page has few fonts, so each is asked once.
class FontStyles {
public:
    // Fonts are told apart by address, which holds only while the extraction that uses them is
    // alive; _text_spans therefore makes a new FontStyles on each call.
    int of(fz_font* font) {
        for (const auto& [known, bits] : known_)
            if (known == font)
                return bits;
        int bits = mu::call([&](fz_context* ctx) noexcept {
            int b = 0;
            if (fz_font_is_italic(ctx, font))
                b |= SPAN_ITALIC;
            if (fz_font_is_serif(ctx, font))
                b |= SPAN_SERIF;
            if (fz_font_is_monospaced(ctx, font))
                b |= SPAN_MONOSPACED;
            if (fz_font_is_bold(ctx, font))
                b |= SPAN_BOLD;
            return b;
        });
        known_.emplace_back(font, bits);
        return bits;
    }
    // The reference points into names_, and a later call that adds a font may move it. Copy the
    // name before asking for another.
    const std::string& name_of(fz_font* font) {
        for (const auto& [known, name] : names_)
            if (known == font)
                return name;
        names_.emplace_back(font, mu::call([&](fz_context* ctx) noexcept { return fz_font_name(ctx, font); }));
        return names_.back().second;
    }

private:
    std::vector<std::pair<fz_font*, int>> known_;
    std::vector<std::pair<fz_font*, std::string>> names_;
};

// The colour is compared with its alpha byte, so text that differs only in opacity is split,
// although TextSpan::color keeps just the RGB part.
bool same_run(const fz_stext_char* a, const fz_stext_char* b) {
    return a->font == b->font && a->size == b->size && a->argb == b->argb;
}

// A space MuPDF adds for a jump of the pen wider than half an em: text set apart (columns a little
// apart, table cells), which the spans keep apart; the lines join them again with a space.
bool wide_added_space(const fz_stext_char* ch) {
    if (!(ch->flags & FZ_STEXT_SYNTHETIC) || ch->c != ' ')
        return false;
    // The larger of the two extents of the bottom edge is taken, so the test also works for text
    // running up or down. At size 12 a space of 6 pt or more counts as wide.
    const double width = std::max(std::fabs(ch->quad.lr.x - ch->quad.ll.x), std::fabs(ch->quad.lr.y - ch->quad.ll.y));
    return width >= 0.5 * ch->size;
}

template <class Visit>
void for_each_text_line(const fz_stext_page* text, Visit visit) {
    for (const fz_stext_block* block = text->first_block; block; block = block->next) {
        // The u.t member of the block's union may be read only for text blocks.
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next)
            visit(line);
    }
}

// An accent glyph drawn over the letter before it, rather than after it (groff overstrikes s
// with a cedilla for ş): its box's middle lies inside the letter's.
bool overstrikes(const Rect& letter, const Rect& accent) {
    const double middle = (accent.x0 + accent.x1) / 2;
    const double centre_y = (accent.y0 + accent.y1) / 2;
    const bool across = letter.width() >= letter.height();
    return across ? middle > letter.x0 && middle < letter.x1 : centre_y > letter.y0 && centre_y < letter.y1;
}

// Steps back over the UTF-8 continuation bytes (10xxxxxx), then over the lead byte. For "aş",
// bytes 61 C5 9F, at goes from 3 to 2 and the erase starts at 1, leaving "a". Empty text stays
// empty.
void drop_last_code_point(std::string& text) {
    std::size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80)
        --at;
    text.erase(at > 0 ? at - 1 : 0);
}

// Measured along the top edge of the quad, so it is a length in points whichever way the text
// runs.
double advance_of(const fz_stext_char* ch) {
    return std::hypot(ch->quad.ur.x - ch->quad.ul.x, ch->quad.ur.y - ch->quad.ul.y);
}

// What content operators draw when run on the page with its resources and transform, as
// structured text in page space.
mu::STextPageHolder extract_drawn(pdf_page* page, std::string_view operators) {
    // The buffer takes a copy of the operators, so the caller's view need not outlive this call.
    auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(operators.data()),
                                              operators.size());
    }));
    auto text = mu::STextPageHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return fz_new_stext_page(ctx, pdf_bound_page(ctx, page, FZ_CROP_BOX)); }));
    auto device = mu::DeviceHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_options options{};
        options.flags = TEXT_FLAGS;
        return fz_new_stext_device(ctx, text.get(), &options);
    }));
    mu::call([&](fz_context* ctx) noexcept {
        fz_matrix ctm;
        // ctm takes the page's user space to page space, which puts the drawn text in the same
        // coordinates as text extracted from the page itself.
        pdf_page_transform(ctx, page, nullptr, &ctm);
        // MuPDF's way of running a content stream of its own (a Type3 glyph's) on given resources.
        pdf_run_glyph(ctx, page->doc, pdf_page_resources(ctx, page), contents.get(), device.get(), ctm, nullptr,
                      nullptr);
        // Closing lets the device finish its output; it has to happen before the text page is
        // read.
        fz_close_device(ctx, device.get());
    });
    return text;
}

}  // namespace

// The outer loop opens a span at each run's first character; the inner one extends it until the
// font, size or colour changes or a wide added space comes. Throughout, origins and advances hold
// one entry per code point of text, so a change to one of the three needs the matching change to
// the others.
std::vector<TextSpan> _text_spans(const fz_stext_page* text) {
    FontStyles styles;
    std::vector<TextSpan> spans;
    for_each_text_line(text, [&](const fz_stext_line* line) {
        const int direction = quantized_direction(line->dir.x, line->dir.y);
        char32_t last = 0;  // the line's last character so far, and its box
        Rect last_box;
        const fz_stext_char* first = line->first_char;
        while (first) {
            // Wide spaces go into no span. They must be stepped over here: the inner loop would
            // stop at such a space at once, and first would never move on.
            if (wide_added_space(first)) {
                first = first->next;
                continue;
            }
            TextSpan span;
            span.origin = {first->origin.x, first->origin.y};
            span.size = first->size;
            span.flags = styles.of(first->font);
            span.color = first->argb & 0xFFFFFFu;
            span.direction = direction;
            span.bbox = rect_of(first->quad);
            span.font = styles.name_of(first->font);
            span.font_key = reinterpret_cast<std::uintptr_t>(first->font);
            // The origin is the first visible character's: a space MuPDF adds after a raised
            // footnote mark sits on the mark's baseline, not on the line's.
            bool visible = false;
            const fz_stext_char* ch = first;
            for (; ch && same_run(first, ch) && !wide_added_space(ch); ch = ch->next) {
                const auto c = static_cast<char32_t>(ch->c);
                const Rect box = rect_of(ch->quad);
                // Takes both spacing accents and combining marks (U+0300 to U+036F). When no
                // composed letter comes back, the accent is appended below as a character of its
                // own.
                if (char32_t letter = is_spacing_accent(c) || (c >= 0x300 && c <= 0x36F)
                                          ? (overstrikes(last_box, box) ? composed_letter(last, c) : 0)
                                          : 0) {
                    // An accent in another font or size opens a new run, so its letter may already
                    // be in the span stored last. The letter is replaced one for one, which is why
                    // no origin is added and only the last advance may grow.
                    TextSpan& holder = span.text.empty() ? spans.back() : span;
                    drop_last_code_point(holder.text);
                    append_utf8(holder.text, letter);
                    holder.bbox = holder.bbox.united(box);
                    holder.advances.back() = std::max(holder.advances.back(), advance_of(ch));
                    last = letter;
                    continue;
                }
                if (!visible && !is_blank(c)) {
                    span.origin = {ch->origin.x, ch->origin.y};
                    visible = true;
                }
                append_utf8(span.text, c);
                span.origins.push_back({ch->origin.x, ch->origin.y});
                span.advances.push_back(advance_of(ch));
                // The first character kept sets the box anew, because the run may have begun with
                // an accent that went to the previous span.
                span.bbox = span.origins.size() == 1 ? box : span.bbox.united(box);
                last = c;
                last_box = box;
            }
            // A run made up only of accents merged into the previous span has no text left and is
            // dropped.
            if (!span.text.empty())
                spans.push_back(std::move(span));
            // ch is now null at the line's end, or else the start of the next run or a wide space.
            first = ch;
        }
    });
    return spans;
}

// The text page is freed when this returns. The spans own copies of their text, and font_key is
// only a number to compare.
std::vector<TextSpan> _text_spans(pdf_page* page) { return _text_spans(extract(page, TEXT_FLAGS).get()); }

std::vector<DrawnLine> lines_drawn_by(pdf_page* page, std::string_view operators) {
    auto text = extract_drawn(page, operators);
    std::vector<DrawnLine> lines;
    for_each_text_line(text.get(), [&](const fz_stext_line* line) {
        // The origin is read from the first character, so a line without one cannot be recorded.
        if (!line->first_char)
            return;
        DrawnLine drawn;
        drawn.bbox = rect_of(line->bbox);
        drawn.origin = {line->first_char->origin.x, line->first_char->origin.y};
        drawn.direction = quantized_direction(line->dir.x, line->dir.y);
        // Unlike _text_spans, this keeps wide added spaces and leaves accents uncomposed.
        for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
            append_utf8(drawn.text, static_cast<char32_t>(ch->c));
        lines.push_back(std::move(drawn));
    });
    return lines;
}

ExtractedText::ExtractedText(const mu::Document& doc, int page)
    : text_(extract(doc.load_page(page).get(), TEXT_FLAGS)) {}

std::vector<PageWord> page_words(const mu::Document& doc, int page) { return ExtractedText(doc, page).words(); }

// Accents are not composed here: a letter and an accent drawn over it stay two code points with
// two boxes, so the text can differ from that of the spans.
std::vector<PageWord> ExtractedText::words() const {
    std::vector<PageWord> words;
    int line_number = 0;
    for_each_text_line(text_.get(), [&](const fz_stext_line* line) {
        PageWord word;
        word.line = line_number;
        // Stores the word if it has any text and starts an empty one on the same line. Several
        // blanks in a row therefore add nothing.
        auto finish = [&] {
            if (!word.text.empty())
                words.push_back(std::move(word));
            word = {};
            word.line = line_number;
        };
        for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
            const auto c = static_cast<char32_t>(ch->c);
            if (is_blank(c)) {
                finish();
                continue;
            }
            const Rect box = rect_of(ch->quad);
            word.bbox = word.text.empty() ? box : word.bbox.united(box);
            word.chars.push_back(box);
            append_utf8(word.text, c);
        }
        // The line's end closes the last word, so no word runs on into the next line.
        finish();
        // Lines without words are counted too, so line numbers may have gaps.
        ++line_number;
    });
    return words;
}

std::vector<Rect> vector_path_boxes(const mu::Document& doc, int page) {
    auto text = extract(doc.load_page(page).get(), FZ_STEXT_COLLECT_VECTORS);
    std::vector<Rect> boxes;
    for (const fz_stext_block* block = text.get()->first_block; block; block = block->next)
        if (block->type == FZ_STEXT_BLOCK_VECTOR)
            boxes.push_back(rect_of(block->bbox));
    return boxes;
}

// Images and vectors give one box per block. Text gives one per line, so the space between the
// lines of a block is not reported as covered.
std::vector<Rect> content_boxes(const mu::Document& doc, int page) {
    auto text = extract(doc.load_page(page).get(), FZ_STEXT_PRESERVE_IMAGES | FZ_STEXT_COLLECT_VECTORS);
    std::vector<Rect> boxes;
    for (const fz_stext_block* block = text.get()->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) {
            boxes.push_back(rect_of(block->bbox));
            continue;
        }
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next)
            boxes.push_back(rect_of(line->bbox));
    }
    return boxes;
}

Rect page_bounds(pdf_page* page) {
    return rect_of(mu::call([&](fz_context* ctx) noexcept { return pdf_bound_page(ctx, page, FZ_CROP_BOX); }));
}

// The temporary page holder lives until the end of the full expression, so the page is still held
// while its bounds are read.
Rect page_bounds(const mu::Document& doc, int page_index) { return page_bounds(doc.load_page(page_index).get()); }

}  // namespace velumo::engine
