/*
 * Lays lines out with fill_box, shifts them where needed and draws them with write_lines_on_page.
 * Both stamping calls load the font once and then take the pages one by one, measuring each page's
 * bounds, because the layout depends on them. Header and footer lines are gathered first and drawn
 * in one call per page. Their markers are filled in anew for each page, since the number changes.
 */
#include "stamping.h"

#include "core/errors.h"
#include "engine/base/page_ranges.h"
#include "engine/base/unicode_text.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_layout.h"
#include "engine/fonts/text_writer.h"
#include "engine/text/text_extraction.h"

namespace velumo::engine {

namespace {

const char* const WATERMARK_TOO_LONG = "Filigran sayfaya sığmadı. Metni kısaltın veya puntoyu düşürün.";

void replace_all(std::string& text, std::string_view token, std::string_view value) {
    // The search goes on behind the inserted value, so a value that contains the token is not
    // replaced again. The token must not be empty, since an empty one matches everywhere.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

// The lines of text centred in box; a box too low for them is made taller, downwards from its top
// edge (grow_up false) or upwards from its bottom edge.
std::vector<PlacedLine> centred_lines(const ProgramFont& font, const Rect& box, const std::string& text, double size,
                                      bool grow_up) {
    BoxLayout layout = fill_box(font, box, text, size, Align::centre);
    // A negative height_left is the height that is missing. With -12 each line moves up by 12, so
    // the overshoot leaves through the top edge instead of the bottom one.
    if (layout.height_left < 0 && grow_up)
        for (PlacedLine& line : layout.lines)
            line.origin.y += layout.height_left;
    return layout.lines;
}

}  // namespace

std::string format_marker(std::string_view template_text, int number, int total) {
    std::string text(template_text);
    replace_all(text, "{n}", std::to_string(number));
    replace_all(text, "{toplam}", std::to_string(total));
    return text;
}

void apply_watermark(mu::Document& doc, std::string_view text, double fontsize, double angle) {
    const ProgramFont font = ProgramFont::load();
    const int pages = doc.page_count();
    for (int i = 0; i < pages; ++i) {
        auto page = doc.load_page(i);
        const Rect bounds = page_bounds(page.get());
        BoxLayout layout = fill_box(font, bounds, text, fontsize, Align::centre);
        if (layout.height_left < 0)
            throw Failure(WATERMARK_TOO_LONG);
        // The lines are filled from the top; moved down to the middle, the turn keeps them on the page.
        for (PlacedLine& line : layout.lines)
            line.origin.y += layout.height_left / 2;
        // Halving the sum of the edges gives the middle wherever the bounds begin: 10 and 210 give
        // 110.
        const Point centre{(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2};
        // Page space has y down, so a turn that looks counter-clockwise is a negative one there.
        write_lines_on_page(page.get(), font, layout.lines, {fontsize, WATERMARK_GREY, WATERMARK_OPACITY},
                            Affine::rotation_about(centre, -angle));
    }
}

void apply_header_footer(mu::Document& doc, std::string_view header, std::string_view footer, double fontsize,
                         int start, std::optional<int> only_index) {
    const ProgramFont font = ProgramFont::load();
    const int total = doc.page_count();
    // Checked before a page is loaded. In a document of 5 pages index 5 is refused, and the
    // message names it as page 6.
    if (only_index && (*only_index < 0 || *only_index >= total))
        throw missing_page(std::to_string(*only_index + 1));
    const bool with_header = !is_blank_text(header);
    const bool with_footer = !is_blank_text(footer);
    // With only_index the loop runs once, yet total still counts the whole document. An empty
    // document gives last = -1 and no round at all.
    const int first = only_index.value_or(0);
    const int last = only_index.value_or(total - 1);
    for (int i = first; i <= last; ++i) {
        auto page = doc.load_page(i);
        const Rect b = page_bounds(page.get());
        const int number = start + i;
        std::vector<PlacedLine> lines;
        if (with_header) {
            // The box is fontsize + 10 high: at size 10 it runs from 16 to 36 below the top edge.
            const Rect box{b.x0 + 36, b.y0 + 16, b.x1 - 36, b.y0 + 26 + fontsize};
            lines = centred_lines(font, box, format_marker(header, number, total), fontsize, false);
        }
        if (with_footer) {
            // This box is fontsize + 8 high: at size 10 it runs from 32 to 14 above the bottom
            // edge. Extra lines must go upwards, as only 14 units remain below it.
            const Rect box{b.x0 + 36, b.y1 - 22 - fontsize, b.x1 - 36, b.y1 - 14};
            auto footer_lines = centred_lines(font, box, format_marker(footer, number, total), fontsize, true);
            lines.insert(lines.end(), footer_lines.begin(), footer_lines.end());
        }
        if (!lines.empty())
            write_lines_on_page(page.get(), font, lines, {fontsize, HEADER_SLATE});
    }
}

}  // namespace velumo::engine
