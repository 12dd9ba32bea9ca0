/*
 * Replaces text already on a page and writes new text into a rectangle. The replacing calls erase
 * first and write second, so a blank new text amounts to a deletion. A paragraph given as loose
 * values is wrapped in the program font; one given as a ParagraphRecord is laid out in chosen
 * fonts, its erasure is checked and the result is read back. Both set their baselines with
 * spacing, work in the TextFrame of the direction and report ok, squeezed or overflow.
 */
#include "text_rewrite.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/brand.h"
#include "core/errors.h"
#include "detail/paragraph_steps.h"
#include "detail/rewrite_steps.h"
#include "engine/base/unicode_text.h"
#include "engine/fonts/text_layout.h"
#include "engine/fonts/text_writer.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_frame.h"

namespace velumo::engine {

namespace {

// Breaks are dropped without a space in their place: "ab\ncd" becomes "abcd".
std::string without_line_breaks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

const char* const BOX_TOO_SMALL = "Yazı seçilen alana sığmadı. Alanı büyütün veya puntoyu düşürün.";

// The baselines of n lines from the first at y, at the leading, tightened so that the last stays
// above bottom but never below 1.08 x size.
struct Spacing {
    double step;
    // Set only when the step falls more than 0.4 below the leading, so a slight tightening goes
    // unreported.
    bool squeezed;
    // Set when the last baseline lies more than 1 below bottom, even at the tightened step.
    bool overflow;
};

Spacing spacing(std::size_t lines, double y, double size, double leading, double bottom) {
    const auto n = static_cast<double>(lines);
    double step = leading;
    if (lines > 1) {
        // Leaves 0.3 x size under the last baseline for descenders. With y 100, size 10, leading
        // 14 and bottom 150, 5 lines get 47 / 4 = 11.75 and count as squeezed; 7 lines would get
        // 7.83, are held at 10.8 and end at 164.8, an overflow.
        const double fitted = (bottom - y - 0.3 * size) / (n - 1);
        // When the start is already too near bottom, there is no room to share out and the leading
        // is kept.
        if (fitted > 0)
            step = std::min(step, fitted);
        // The floor also lifts a leading that was tighter to begin with: 10 at size 10 becomes
        // 10.8.
        step = std::max(step, 1.08 * size);
    }
    return {step, lines > 1 && step + 0.4 < leading, y + (n - 1) * step > bottom + 1};
}

const char* source_name(FontSource source) {
    switch (source) {
    case FontSource::document:
        return "belgenin kendi yazı tipi";
    case FontSource::family:
        return "sistemdeki aynı aile";
    case FontSource::noto:
        return "Noto";
    case FontSource::coverage:
        return "karakter yedeği";
    default:
        return "program yazı tipi";
    }
}

}  // namespace

const char* result_name(RewriteResult result) {
    switch (result) {
    case RewriteResult::squeezed:
        return "squeezed";
    case RewriteResult::overflow:
        return "overflow";
    default:
        return "ok";
    }
}

// The origin is in page space and the turn is about it, so the start of the baseline stays put
// whatever the direction.
void _write_on_baseline(pdf_page* page, const ProgramFont& font, Point origin, std::string_view text, double size,
                        const Rgb& color, int direction) {
    write_lines_on_page(page, font, {{std::string(text), origin}}, {size, color},
                        Affine::rotation_about(origin, direction));
}

RewriteResult replace_paragraph(mu::Document& doc, int page_index, const Rect& bbox, Point origin,
                                std::string_view text, double size, const Rgb& color, double width, double leading,
                                std::optional<double> limit, int direction) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    _erase_text(page, bbox, size, direction);
    const std::string body = trimmed(text);
    if (body.empty())
        return RewriteResult::ok;

    const ProgramFont font = ProgramFont::load();
    // Wrapping gets at least 24 units, however narrow the given width is.
    const auto lines = wrap_lines(font, body, size, std::max(24.0, width));

    // The rules are written for text running right with lines following down: work in its frame.
    const TextFrame frame{direction};
    const Rect page_area = frame.to_frame(page_bounds(page));
    const Point start = frame.to_frame(origin);
    const double page_bottom = page_area.y1 - 8;
    const double bottom = limit ? frame.y_to_frame(*limit) : page_bottom;

    const Spacing s = spacing(lines.size(), start.y, size, leading, bottom);
    bool overflow = s.overflow;

    std::vector<PlacedLine> placed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double baseline = start.y + static_cast<double>(i) * s.step;
        // Passing limit alone only marks an overflow and the line is still written; passing
        // page_bottom drops this line and the ones after it.
        if (baseline > page_bottom) {
            overflow = true;
            break;
        }
        // An empty line is not drawn but keeps its place, because the baseline comes from the
        // index i.
        if (!lines[i].empty())
            placed.push_back({lines[i], {start.x, baseline}});
    }
    // The placed origins are in the frame, so a plain rotation carries them to the page along with
    // the glyphs.
    if (!placed.empty())
        write_lines_on_page(page, font, placed, {size, color}, Affine::rotation(direction));
    if (overflow)
        return RewriteResult::overflow;
    return s.squeezed ? RewriteResult::squeezed : RewriteResult::ok;
}

RewriteReport rewrite_paragraph(mu::Document& doc, int page_index, const ParagraphRecord& p, std::string_view text) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    // Throws before new text is written, but the old text is already off the page by then, so the
    // caller has to restore the document.
    check_erased(p, _erase_text(page, p.bbox, p.size, p.direction));
    RewriteReport report;
    if (trimmed(text).empty())
        return report;

    const TextFrame frame{p.direction};
    const Rect page_area = frame.to_frame(page_bounds(page));
    const Rect box = frame.to_frame(p.bbox);
    const Point start = frame.to_frame(p.origin);
    const double page_bottom = page_area.y1 - 8;
    const double bottom = frame.y_to_frame(p.limit);

    FontChoice fonts(page->doc, p);
    const std::vector<NewWord> words = match_words(p, std::string(text));
    // Centred and right-aligned text may grow to 40 pt from the page's edges, on both sides.
    double width = p.width;
    // The nearer page edge decides, so that both sides grow alike: on a page from 0 to 600 a box
    // from 200 to 300 has its centre at 250 and gets 2 x (250 - 40) = 420, from 40 to 460. The old
    // width is the least in either case.
    if (p.alignment == Alignment::centred)
        width = std::max(
            box.width(),
            2 * (std::min(box.x0 + box.width() / 2 - page_area.x0, page_area.x1 - box.x0 - box.width() / 2) - 40));
    else if (p.alignment == Alignment::right)
        width = std::max(box.width(), box.x1 - page_area.x0 - 40);
    std::vector<LaidLine> lines = lay_out(p, words, fonts, start.x, std::max(24.0, width), box.width());
    const Spacing s = spacing(lines.size(), start.y, p.size, p.leading, bottom);
    bool overflow = s.overflow;

    std::vector<GlyphLine> placed;
    std::vector<WrittenLine> written;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double baseline = start.y + static_cast<double>(i) * s.step;
        if (baseline > page_bottom) {
            overflow = true;
            break;
        }
        if (lines[i].blank)
            continue;
        // The step depends on the number of lines, so the baseline can be set only after lay_out
        // has broken them.
        lines[i].glyphs.origin.y = baseline;
        placed.push_back(lines[i].glyphs);
        // This is the box in which check_written looks for the line, turned back to page space.
        written.push_back(
            {frame.to_page(Rect{lines[i].x0, baseline - 1.0 * p.size, lines[i].x1, baseline + 0.3 * p.size}),
             lines[i].text});
    }
    // Every font drawn with gets a name in the page's resources; the document's own keep theirs.
    std::vector<std::string> names(static_cast<std::size_t>(fonts.count()));
    // Only fonts of lines that are really placed count; those used solely in lines cut off at the
    // page's end are neither named in the page nor reported.
    std::vector<bool> used(names.size(), false);
    for (const GlyphLine& line : placed)
        for (const PlacedGlyph& g : line.glyphs)
            used[static_cast<std::size_t>(g.font)] = true;
    for (int f = 0; f < fonts.count(); ++f) {
        if (!used[static_cast<std::size_t>(f)])
            continue;
        WritingFont& font = fonts.font(f);
        const std::string base = fonts.source(f) == FontSource::program ? std::string(brand::FONT_NAME) : "vf";
        names[static_cast<std::size_t>(f)] = font_resource_name(page, font.object(), base);
        report.fonts.push_back(font.name() + " (" + source_name(fonts.source(f)) + ")");
    }
    // The writer returns the operators it added, and check_written reads back just what those
    // draw, not the rest of the page.
    if (!placed.empty())
        check_written(page, p.direction, write_glyph_lines_on_page(page, names, placed, Affine::rotation(p.direction)),
                      written);
    // Overflow outranks squeezed, since a paragraph can be both.
    report.result = overflow ? RewriteResult::overflow : s.squeezed ? RewriteResult::squeezed : RewriteResult::ok;
    return report;
}

RewriteResult replace_paragraph(mu::Document& doc, int page, const ParagraphRecord& p, std::string_view text) {
    return rewrite_paragraph(doc, page, p, text).result;
}

// Writes a single line in the program font, with no wrapping and no test of whether it fits the
// old box.
void replace_line(mu::Document& doc, int page_index, const Rect& bbox, Point origin, std::string_view text, double size,
                  const Rgb& color, int direction) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    _erase_text(page, bbox, size, direction);
    const std::string line = without_line_breaks(text);
    if (is_blank_text(line))
        return;
    _write_on_baseline(page, ProgramFont::load(), origin, line, size, color, direction);
}

void replace_span(mu::Document& doc, int page, const Rect& bbox, std::string_view text, double size, const Rgb& color,
                  int direction) {
    const TextFrame frame{direction};
    const Rect f = frame.to_frame(bbox.normalized());
    // The baseline is estimated at 0.22 x size above the box's lower edge in the frame: a bottom
    // of 112 at size 10 gives 109.8.
    replace_line(doc, page, bbox, frame.to_page(Point{f.x0, f.y1 - 0.22 * size}), text, size, color, direction);
}

// Erases nothing. Both layouts are tried before the first write, so a Failure leaves the page
// without new text.
void write_text(mu::Document& doc, int page_index, const Rect& rect, std::string_view text, double size,
                const Rgb& color) {
    mu::PageHolder held = doc.load_page(page_index);
    pdf_page* page = held.get();
    const ProgramFont font = ProgramFont::load();
    const Rect bounds = page_bounds(page);
    const Rect box = rect.normalized().intersected(bounds);
    BoxLayout layout = fill_box(font, box, text, size, Align::left);
    if (layout.height_left < 0) {
        // The second try may widen to 28 units from the right edge and at least doubles the
        // height. A box from 100 to 200, 20 high, at size 12 on a page 595 wide becomes 467 wide
        // and 40 high, unless the page ends sooner.
        const Rect taller =
            Rect{box.x0, box.y0, std::max(box.x1, bounds.x1 - 28), box.y0 + std::max(2 * box.height(), 3 * size)}
                .intersected(bounds);
        // Near the bottom of the page the cut can take the gain away; with 1 unit or less won, a
        // second layout is not tried.
        if (taller.height() <= box.height() + 1)
            throw Failure(BOX_TOO_SMALL);
        layout = fill_box(font, taller, text, size, Align::left);
        if (layout.height_left < 0)
            throw Failure(BOX_TOO_SMALL);
    }
    write_lines_on_page(page, font, layout.lines, {size, color});
}

}  // namespace velumo::engine
