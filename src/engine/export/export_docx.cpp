/*
 * Turns a PDF's pages into a Word document in two stages. export_docx first reads each page into a
 * PageStory, then word_document works over all the stories at once, because the document's look,
 * the running rows and the page count need the whole document. There, running rows become the
 * header and footer, and the remaining blocks go in order to one docx::Writer. A Lists object
 * travels along with the blocks and holds the only state carried from one paragraph to the next:
 * the lists still open, which whatever is not a list item closes.
 */
#include "export_docx.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "detail/export_story.h"
#include "docx_writer.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

constexpr double POINTS_PER_INCH = 72;
constexpr double MIN_PICTURE_INCHES = 0.4;
constexpr double MAX_PICTURE_INCHES = 6.3;
// Sizes outside these bounds are pulled in, so a 5 pt run comes out at 8 pt.
constexpr double MIN_TEXT_SIZE = 8;
constexpr double MAX_TEXT_SIZE = 72;
// List items whose markers stand less than this many sizes apart are on one level (numbers set
// flush right start a digit apart).
constexpr double LEVEL_STEP_SIZES = 1.5;

docx::Run word_run(const TextRun& run, bool colour_always) {
    docx::Run r;
    r.text = _readable(run.text);
    r.bold = (run.flags & SPAN_BOLD) != 0;
    r.italic = (run.flags & SPAN_ITALIC) != 0;
    r.fixed_width = (run.flags & SPAN_MONOSPACED) != 0;
    r.size_pt = std::clamp(run.size, MIN_TEXT_SIZE, MAX_TEXT_SIZE);
    // Colour 0 is black and is normally left unset, which leaves the colour to the paragraph's
    // style. Headings ask for it always, so a black heading is written as black whatever its style
    // says.
    if (run.color != 0 || colour_always)
        r.color = run.color;
    r.rise = run.rise;
    return r;
}

// The runs, without the first `skip` bytes of their text (a list marker) and the blanks after.
std::vector<docx::Run> word_runs(const std::vector<TextRun>& runs, std::size_t skip = 0, bool colour_always = false) {
    std::vector<docx::Run> out;
    bool leading = skip > 0;
    for (const TextRun& run : runs) {
        std::string text = run.text;
        // The marker may be spread over several runs, so skip shrinks from run to run. With skip 2
        // and the runs "1." and " Text", the first is emptied and dropped, and the second loses
        // only its blank.
        const std::size_t cut = std::min(skip, text.size());
        text.erase(0, cut);
        skip -= cut;
        if (leading && skip == 0) {
            const std::size_t start = text.find_first_not_of(' ');
            text = start == std::string::npos ? std::string() : text.substr(start);
            // A run that is empty after the cut leaves the flag set, so blanks at the start of the
            // next run go too.
            leading = text.empty();
        }
        docx::Run r = word_run(run, colour_always);
        // word_run filled in the run's whole text; the shortened one replaces it. The cut comes
        // before _readable because skip counts bytes of the raw text.
        r.text = _readable(text);
        if (!r.text.empty())
            out.push_back(std::move(r));
    }
    return out;
}

// Any level other than 1 and 2 gets the third heading style.
docx::Style heading_style(int level) {
    return level == 1 ? docx::Style::heading_1 : level == 2 ? docx::Style::heading_2 : docx::Style::heading_3;
}

docx::ListFormat list_format(ListKind kind) {
    switch (kind) {
    case ListKind::bullet:
        return docx::ListFormat::bullet;
    case ListKind::decimal:
        return docx::ListFormat::decimal;
    case ListKind::lower_letter:
        return docx::ListFormat::lower_letter;
    case ListKind::upper_letter:
        return docx::ListFormat::upper_letter;
    }
    return docx::ListFormat::bullet;
}

// Consecutive list items as Word lists: levels by how far right their markers stand, a new list
// where the kind of marker changes or a number does not follow the one before.
class Lists {
public:
    explicit Lists(docx::Writer& writer) : writer_(writer) {}

    // p must have a marker, as it is dereferenced unchecked. lefts_ holds the markers' left edges
    // in ascending order, at most three, and an edge's position there is the item's level. At size
    // 10 the step is 15: after markers at 72, 90 and 110, one at 80 is level 0, being 8 from 72.
    docx::ListItem item(const ExportParagraph& p) {
        const ListMarker& marker = *p.marker;
        const double x = p.box.x0;
        const double step = LEVEL_STEP_SIZES * p.size;
        if (!lefts_.empty() && x < lefts_.front() - step)
            lefts_.clear();  // further left than the list's first level: a list of its own
        auto level = std::find_if(lefts_.begin(), lefts_.end(), [&](double l) { return std::fabs(l - x) <= step; });
        if (level == lefts_.end() && lefts_.size() < 3) {
            lefts_.push_back(x);
            std::sort(lefts_.begin(), lefts_.end());
            // Adding and sorting invalidate the earlier iterator or move what it points to, so the
            // edge is looked up again. The exact comparison succeeds because x itself was just
            // stored.
            level = std::find(lefts_.begin(), lefts_.end(), x);
        }
        // With three levels known, a marker near none of them goes to the deepest, since ListItem
        // allows only 0 to 2.
        const int depth = level == lefts_.end() ? 2 : static_cast<int>(level - lefts_.begin());
        Open& open = levels_[static_cast<std::size_t>(depth)];
        const bool numbered = marker.kind != ListKind::bullet;
        // An id of 0 means no list is open at this level. After item 2, a 3 continues the list,
        // while a 5 opens a new one starting at 5. Deeper levels stay open when a shallower item
        // comes, so a) and b) under one item and c) under the next are one list.
        const bool follows = open.id && open.kind == marker.kind && open.format == marker.format &&
                             (!numbered || marker.number == open.number + 1);
        if (!follows) {
            std::string shown = marker.format;
            // For a bullet the marker text is the bullet character itself, with U+2022 standing in
            // when none was recorded.
            if (!numbered) {
                shown.clear();
                append_utf8(shown, marker.bullet ? marker.bullet : U'\u2022');
            }
            open = {writer_.add_list(list_format(marker.kind), shown, marker.number), marker.kind, marker.format,
                    marker.number};
        }
        open.number = marker.number;
        return {open.id, depth};
    }

    // Forgets both edges and open lists, so the next item starts a new list at level 0 even if its
    // number would follow.
    void end() {
        lefts_.clear();
        levels_ = {};
    }

private:
    struct Open {
        int id = 0;
        ListKind kind = ListKind::bullet;
        std::string format;
        int number = 0;
    };
    docx::Writer& writer_;
    std::vector<double> lefts_;
    std::array<Open, 3> levels_{};
};

docx::Table word_table(const ExportTable& table) {
    docx::Table t;
    t.column_widths_pt = table.widths;
    t.borders = table.ruled;
    bool bold_first_row = !table.rows.empty();
    for (const auto& row : table.rows) {
        std::vector<docx::TableCell> cells;
        // Each cell is kept, empty ones too: add_table throws when a row has another number of
        // cells than there are column widths.
        for (std::size_t c = 0; c < row.size(); ++c) {
            docx::TableCell cell;
            cell.runs = word_runs(row[c].runs);
            cell.alignment = c < table.alignments.size() ? table.alignments[c] : docx::Alignment::left;
            cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(cells));
    }
    if (!table.rows.empty())
        for (const ExportParagraph& cell : table.rows.front())
            bold_first_row = bold_first_row && (cell.runs.empty() || cell.bold);
    // The first row is a header when each of its cells is bold or empty, so a blank corner cell
    // does not prevent it. A table of one row has nothing to head.
    t.header_row = bold_first_row && table.rows.size() > 1;
    return t;
}

// A running row as runs, its parts apart by tabs, with its page numbers as fields: a number that
// follows the page number wherever the row runs, or that gives the page count.
std::vector<docx::Run> margin_runs(const RunningRow& row, int pages) {
    std::vector<std::size_t> page_numbers, page_counts;
    // row.numbers must not be empty. Each entry pairs a page index, counted from 0, with the
    // numbers found in the row on that page; k is a number's place in that order.
    const auto& first = row.numbers.front().second;
    for (std::size_t k = 0; k < first.size(); ++k) {
        bool follows = true, count = true;
        for (const auto& [page, numbers] : row.numbers) {
            if (k >= numbers.size()) {
                follows = count = false;
                break;
            }
            // The difference between number and page index must stay the same: 7, 8 and 10 on page
            // indexes 2, 3 and 5 always differ by 5.
            follows = follows && numbers[k] - page == first[k] - row.numbers.front().first;
            count = count && numbers[k] == pages;
        }
        // A single page would agree with itself for any number, so there the number must be the
        // page's own, counted from 1.
        if (row.numbers.size() == 1)
            follows = first[k] == row.numbers.front().first + 1;
        // On a single page both tests can hold, as for "1 / 1" in a one-page document; the page
        // number then wins.
        if (follows)
            page_numbers.push_back(k);
        else if (count)
            page_counts.push_back(k);
    }
    std::vector<docx::Run> runs;
    // Counts digit groups across all parts and runs, so it must meet them in the same order as
    // row.numbers lists them.
    std::size_t number = 0;
    for (std::size_t part = 0; part < row.parts.size(); ++part) {
        if (part > 0) {
            docx::Run tab;
            tab.text = "\t";
            runs.push_back(tab);
        }
        for (const TextRun& run : row.parts[part].runs) {
            const docx::Run look = word_run(run, false);
            std::string text;
            // Writes the text gathered so far as a run of its own, so that it stands before the
            // field that follows.
            auto flush = [&] {
                if (!text.empty()) {
                    docx::Run r = look;
                    r.text = text;
                    runs.push_back(r);
                }
                text.clear();
            };
            const std::string source = _readable(run.text);
            // In a 12-page document "Page 3 of 12" becomes "Page ", the page field, " of " and the
            // count field. Going byte by byte is sound for UTF-8, as no byte of a longer character
            // falls between '0' and '9'.
            for (std::size_t i = 0; i < source.size();) {
                if (source[i] < '0' || source[i] > '9') {
                    text += source[i++];
                    continue;
                }
                std::size_t end = i;
                while (end < source.size() && source[end] >= '0' && source[end] <= '9')
                    ++end;
                const bool is_page = std::find(page_numbers.begin(), page_numbers.end(), number) != page_numbers.end();
                const bool is_count = std::find(page_counts.begin(), page_counts.end(), number) != page_counts.end();
                if (is_page || is_count) {
                    flush();
                    docx::Run field = look;
                    field.field = is_page ? docx::Field::page : docx::Field::pages;
                    runs.push_back(field);
                } else {
                    text += source.substr(i, end - i);
                }
                // Numbers left as plain text count as well, or later ones would be matched to the
                // wrong place.
                ++number;
                i = end;
            }
            flush();
        }
    }
    return runs;
}

docx::Alignment margin_alignment(const RunningRow& row, const Rect& page) {
    if (row.parts.size() != 1)
        return docx::Alignment::left;
    const Rect& box = row.parts.front().box;
    const double middle = (box.x0 + box.x1) / 2, centre = (page.x0 + page.x1) / 2;
    // The middle may be off by a twentieth of the page width: on a page 600 wide, from 270 to 330
    // is centred.
    if (std::fabs(middle - centre) <= 0.05 * page.width())
        return docx::Alignment::centre;
    return middle > centre ? docx::Alignment::right : docx::Alignment::left;
}

void add_paragraph(docx::Writer& writer, Lists& lists, const ExportParagraph& p, Role role, const DocumentLook& look) {
    docx::ParagraphFormat format;
    format.alignment = p.alignment;
    if (role != Role::list_item)
        lists.end();
    switch (role) {
    case Role::heading: {
        format.style = heading_style(_heading_level(p, look));
        writer.add_paragraph(word_runs(p.runs, 0, true), format);
        return;
    }
    case Role::caption:
        format.style = docx::Style::caption;
        break;
    case Role::list_item: {
        format.style = docx::Style::list_paragraph;
        format.list = lists.item(p);
        // Only justified survives for a list item; centred and right become left.
        format.alignment = p.alignment == docx::Alignment::justified ? p.alignment : docx::Alignment::left;
        // Word writes the marker from the list definition, so it is cut from the text to avoid
        // showing twice.
        writer.add_paragraph(word_runs(p.runs, p.marker->length), format);
        return;
    }
    case Role::body:
    case Role::note:
        format.first_line_indent_pt = p.first_indent;
        break;
    }
    writer.add_paragraph(word_runs(p.runs), format);
}

docx::Writer word_document(std::vector<PageStory>& pages) {
    docx::Writer writer;
    const DocumentLook look = _document_look(pages);
    const RunningMargins margins = _take_running_margins(pages);
    const int count = static_cast<int>(pages.size());
    if (margins.header)
        writer.set_header(margin_runs(*margins.header, count),
                          margin_alignment(*margins.header, pages[margins.header->page].page));
    if (margins.footer)
        writer.set_footer(margin_runs(*margins.footer, count),
                          margin_alignment(*margins.footer, pages[margins.footer->page].page));

    Lists lists(writer);
    bool written = false;
    for (StoryBlock& block : _document_blocks(pages, look, true)) {
        if (auto* p = std::get_if<ExportParagraph>(&block.content)) {
            // Skipped before add_paragraph, so a blank paragraph neither ends an open list nor
            // counts as content.
            if (_readable(p->text).empty())
                continue;
            add_paragraph(writer, lists, *p, block.role, look);
        } else if (auto* table = std::get_if<ExportTable>(&block.content)) {
            lists.end();
            writer.add_table(word_table(*table));
        } else {
            lists.end();
            auto& image = std::get<StoryImage>(block.content);
            // A 10 pt wide image would be 0.14 inches and is widened to 0.4; one of 900 pt, 12.5
            // inches, is held to 6.3.
            const double inches = std::clamp(image.width / POINTS_PER_INCH, MIN_PICTURE_INCHES, MAX_PICTURE_INCHES);
            writer.add_picture(std::move(image.picture), inches, image.caption_after);
        }
        written = true;
    }
    if (!written) {
        docx::Run empty;
        empty.text = EMPTY_PAGE_TEXT;
        writer.add_paragraph({empty});
    }
    return writer;
}

}  // namespace

void export_docx(const mu::Document& doc, const std::filesystem::path& file, const ExportProgress& progress) {
    std::vector<PageStory> pages;
    const int total = doc.page_count();
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            throw Cancelled();
        mu::PageHolder page = doc.load_page(i);
        pages.push_back(_page_story(page.get(), true));
    }
    // The last chance to stop: building and writing the file below do not ask again.
    if (progress && !progress(total, total))
        throw Cancelled();
    write_file_atomically(file, word_document(pages).package());
}

}  // namespace velumo::engine
