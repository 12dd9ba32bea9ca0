// A page's story: the extraction read as lines, the lines standing apart at the page's edges set
// aside, tables found, the rest grouped into paragraphs, and everything put in reading order with
// each picture's caption after it.

#include "detail/export_story.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "detail/export_pictures.h"
#include "engine/base/unicode_text.h"
#include "engine/text/glyph_letters.h"
#include "engine/text/reading_order.h"
#include "engine/text/text_frame.h"

namespace velumo::engine {

namespace {

// An image block narrower or shorter than this on the page, in page units, is skipped and gets no
// place in the story.
constexpr double MIN_IMAGE_SIDE = 16;
// Rows of lines this close to the top or bottom edge (a share of the page's height) may be
// running headers and footers.
constexpr double MARGIN_BAND = 0.25;
// A drawn block no thicker than this in one direction goes to the table search as a rule.
constexpr double RULE_THICKNESS = 2.5;

Rect rect_of(const fz_rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

Rect framed(const TextFrame& frame, const Rect& r) { return frame.to_frame(r); }

// Counts code points, not bytes, so an accented letter weighs the same as a plain one.
int characters(const LineRecord& line) { return code_point_count(line.text); }

// The direction most of the page's characters run in: the page's reading frame.
int main_direction(const std::vector<LineRecord>& lines) {
    // Votes are characters, not lines, so a few long lines outweigh many short labels. Direction 0
    // wins a tie, and a page without lines reads as 0.
    std::map<int, int> count;
    for (const LineRecord& line : lines)
        count[line.direction] += characters(line);
    int best = 0;
    for (const auto& [direction, n] : count)
        if (n > count[best])
            best = direction;
    return best;
}

// With no margins given the answer is false, so callers that pass an empty PageEdges fall back on
// the paragraph's own box.
bool near_margin(double x, const std::vector<double>& margins, double tolerance) {
    return std::any_of(margins.begin(), margins.end(), [&](double m) { return std::fabs(x - m) <= tolerance; });
}

// Lines starting where no other line of the page starts.
bool alone_at(double x0, const std::vector<double>& lefts) {
    // `lefts` must be sorted, as `_page_edges` leaves it. The list holds the line's own start too,
    // so a count of one means that no other line starts within 2 units.
    const auto from = std::lower_bound(lefts.begin(), lefts.end(), x0 - 2);
    const auto to = std::upper_bound(lefts.begin(), lefts.end(), x0 + 2);
    return to - from <= 1;
}

// The rows of lines at the top and bottom edge that stand apart from the rest by at least their
// own size. Their lines are taken out of `lines`.
std::pair<std::vector<std::size_t>, std::vector<std::size_t>> edge_rows(const std::vector<LineRecord>& lines,
                                                                        const Rect& page) {
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Gathers the lines whose baseline is near the seed's: at size 10 the reach is 3.5 units.
    // Indexes come out ascending, so two rows can be compared directly.
    auto row_at = [&](std::size_t seed) {
        std::vector<std::size_t> row;
        const LineRecord& s = lines[seed];
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::fabs(lines[i].origin.y - s.origin.y) <= std::max(1.6, 0.35 * s.size))
                row.push_back(i);
        return row;
    };
    // The row's whole box must lie in the band: on a page 800 high, a top row has to end within
    // the first 200 units. Then the gap to the other lines must reach the row's largest size, or 6
    // for tiny type. A line that overlaps the row gives a negative gap and fails it.
    auto apart = [&](const std::vector<std::size_t>& row, bool top) {
        Rect box = lines[row.front()].bbox;
        double size = 0;
        for (std::size_t i : row) {
            box = box.united(lines[i].bbox);
            size = std::max(size, lines[i].size);
        }
        const double band = MARGIN_BAND * page.height();
        if (top ? box.y1 > page.y0 + band : box.y0 < page.y1 - band)
            return false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (std::find(row.begin(), row.end(), i) != row.end())
                continue;
            const Rect& other = lines[i].bbox;
            const double gap = top ? other.y0 - box.y1 : box.y0 - other.y1;
            if (gap < std::max(size, 6.0))
                return false;
        }
        return true;
    };
    std::vector<std::size_t> top, bottom;
    // A lone line has nothing to stand apart from, so it stays in the body.
    if (lines.size() < 2)
        return {top, bottom};
    const auto topmost = std::min_element(
        lines.begin(), lines.end(), [](const LineRecord& a, const LineRecord& b) { return a.bbox.y0 < b.bbox.y0; });
    const auto lowest = std::max_element(
        lines.begin(), lines.end(), [](const LineRecord& a, const LineRecord& b) { return a.bbox.y1 < b.bbox.y1; });
    const auto top_row = row_at(static_cast<std::size_t>(topmost - lines.begin()));
    const auto bottom_row = row_at(static_cast<std::size_t>(lowest - lines.begin()));
    if (apart(top_row, true))
        top = top_row;
    if (apart(bottom_row, false) && bottom_row != top_row)
        bottom = bottom_row;
    // These are indexes into `lines`; the caller marks them as used and builds the body from what
    // is left.
    return {top, bottom};
}

std::vector<ExportParagraph> row_paragraphs(const std::vector<LineRecord>& lines, std::vector<std::size_t> row,
                                            const PageEdges& edges) {
    // Left to right, each line a paragraph of its own, so that a title at the left and a page
    // number at the right of one header keep separate alignments.
    std::sort(row.begin(), row.end(),
              [&](std::size_t a, std::size_t b) { return lines[a].bbox.x0 < lines[b].bbox.x0; });
    std::vector<ExportParagraph> parts;
    for (std::size_t i : row)
        parts.push_back(_export_paragraph({&lines[i]}, paragraph_runs({&lines[i]}), edges));
    return parts;
}

// Puts each picture's caption right after it: the caption paragraph just below it, or else just
// above it.
void captions_after_pictures(std::vector<StoryEvent>& events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto* image = std::get_if<StoryImage>(&events[i].content);
        if (!image)
            continue;
        const Rect picture = events[i].box;
        // Finds the first caption in reading order that overlaps the picture sideways and lies
        // close to it. With the picture's bottom at 400 and a caption of size 10, the caption may
        // start just above 400 and at most at 430; the 2 units of slack let the boxes overlap
        // slightly.
        auto caption_near = [&](bool below) -> std::optional<std::size_t> {
            for (std::size_t j = 0; j < events.size(); ++j) {
                const auto* p = std::get_if<ExportParagraph>(&events[j].content);
                if (!p || !_is_caption(p->text))
                    continue;
                const Rect& box = events[j].box;
                const double gap = below ? box.y0 - picture.y1 : picture.y0 - box.y1;
                const bool beside = std::min(box.x1, picture.x1) - std::max(box.x0, picture.x0) > 0;
                if (beside && gap > -2 && gap <= 3 * p->size)
                    return j;
            }
            return std::nullopt;
        };
        auto caption = caption_near(true);
        if (!caption)
            caption = caption_near(false);
        if (!caption)
            continue;
        // Taken out before the erase, which destroys the old slot and shifts what follows it.
        StoryEvent moved = std::move(events[*caption]);
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(*caption));
        // Erasing a caption that stood before the picture moves the picture one place down. With
        // the picture at 5 and its caption at 3, the picture is then at 4 and the caption goes in
        // at 5.
        const std::size_t at = *caption < i ? i - 1 : i;
        events.insert(events.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(moved));
        // Looked up again by position, since the erase and insert leave `image` pointing at the
        // wrong place.
        std::get<StoryImage>(events[at].content).caption_after = true;
        // Stands on the caption, so the loop goes on with the event after it.
        i = at + 1;
    }
}

// To the nearest half: 9.96 becomes 10 and 10.3 becomes 10.5, so sizes that differ by a hair are
// counted together.
double rounded_size(double size) { return std::round(size * 2) / 2; }

}  // namespace

// Measures where the lines start and end, so that a single line or short paragraph can be judged
// against its page. The results feed `_export_paragraph`.
PageEdges _page_edges(const std::vector<LineRecord>& lines) {
    PageEdges edges;
    std::vector<double> ends;
    for (const LineRecord& line : lines) {
        const Rect& box = line.bbox;
        // `lefts` is empty for the first line alone, so the test must come before the push; the
        // area then starts from a real box and not from a default one.
        edges.area = edges.lefts.empty() ? box : edges.area.united(box);
        edges.lefts.push_back(box.x0);
        ends.push_back(box.x1);
    }
    std::sort(edges.lefts.begin(), edges.lefts.end());
    std::sort(ends.begin(), ends.end());
    // Line ends within 1.5 units of a group's first end form one group, and four of them make a
    // right margin at the group's largest end. Ends at 498.9, 499.5, 500 and 500.2 give a margin
    // at 500.2, while three lines ending together give none.
    for (std::size_t i = 0; i < ends.size();) {
        std::size_t j = i;
        while (j < ends.size() && ends[j] - ends[i] <= 1.5)
            ++j;
        if (j - i >= 4)
            edges.rights.push_back(ends[j - 1]);
        i = j;
    }
    return edges;
}

// Builds a paragraph from its lines, top to bottom, and their runs; `lines` must not be empty.
// Size and weight come from the runs, while indent and alignment come from the line boxes. When no
// alignment test matches, the paragraph keeps its default alignment.
ExportParagraph _export_paragraph(const std::vector<const LineRecord*>& lines, const std::vector<TextRun>& runs,
                                  const PageEdges& edges) {
    ExportParagraph p;
    p.runs = runs;
    for (const TextRun& run : runs)
        p.text += run.text;
    p.lines = static_cast<int>(lines.size());
    p.box = lines.front()->bbox;
    for (const LineRecord* line : lines)
        p.box = p.box.united(line->bbox);

    // Sizes are weighed by characters, so a small footnote mark does not decide the paragraph's
    // size.
    std::map<double, int> by_size;
    int bold = 0, all = 0;
    for (const TextRun& run : runs) {
        const int n = code_point_count(run.text);
        by_size[rounded_size(run.size)] += n;
        all += n;
        if (run.flags & SPAN_BOLD)
            bold += n;
    }
    // Stays as it is when the runs hold no characters. On a tie the smaller size wins, because the
    // map runs upwards and a later size must have strictly more.
    p.size = lines.front()->size;
    int most = 0;
    for (const auto& [size, n] : by_size)
        if (n > most) {
            most = n;
            p.size = size;
        }
    // More than half the characters must be bold: 5 of 10 is not enough, and a paragraph without
    // characters is not bold.
    p.bold = all > 0 && 2 * bold > all;

    // How far edges may differ and still line up: 3 units at size 10, and never under 2.
    const double tolerance = std::max(2.0, 0.3 * p.size);
    if (lines.size() >= 2) {
        // An indent (or a hanging first line) of a few sizes; lines that far apart are centred.
        p.first_indent = lines[0]->bbox.x0 - lines[1]->bbox.x0;
        // At size 10 an indent of 15 is kept, one of 2 is taken for noise and one of 60 is too
        // far. A negative value is a hanging first line.
        if (std::fabs(p.first_indent) <= tolerance || std::fabs(p.first_indent) > 4 * p.size)
            p.first_indent = 0;
        // Each starts true and is struck out by the first pair of neighbouring lines that breaks
        // it.
        bool lefts = true, rights = true, centres = true, margin = true;
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const Rect& a = lines[k - 1]->bbox;
            const Rect& b = lines[k]->bbox;
            // The first pair is left out, since an indented first line may differ from the second;
            // `left_edge` judges that pair below.
            if (k >= 2)
                lefts = lefts && std::fabs(a.x0 - b.x0) <= tolerance;
            rights = rights && std::fabs(a.x1 - b.x1) <= tolerance;
            centres = centres && std::fabs((a.x0 + a.x1) - (b.x0 + b.x1)) / 2 <= tolerance;
            // Tests the upper line of each pair, so the last line, which may be short, does not
            // count against justified text.
            margin = margin && (near_margin(a.x1, edges.rights, tolerance) || std::fabs(a.x1 - p.box.x1) <= tolerance);
        }
        // The first line must match the second or have an indent that was kept. An offset too
        // large to be an indent fails here and leaves the centred and right tests open.
        const bool left_edge =
            lefts && (p.first_indent != 0 || std::fabs(lines[0]->bbox.x0 - lines[1]->bbox.x0) <= tolerance);
        // With two lines, the first is often the widest and so meets the paragraph's own right
        // side by itself. It must therefore reach a right margin of the page as well.
        if (left_edge && margin && (lines.size() >= 3 || near_margin(lines[0]->bbox.x1, edges.rights, tolerance)))
            p.alignment = docx::Alignment::justified;
        else if (!left_edge && centres)
            p.alignment = docx::Alignment::centre;
        else if (!left_edge && rights)
            p.alignment = docx::Alignment::right;
    }
    // One line has no neighbours to compare with, so its place on the page decides, and that only
    // if it does not share its left edge with others.
    if (lines.size() == 1 && alone_at(p.box.x0, edges.lefts)) {
        const Rect& area = edges.area;
        // With an area from 100 to 500, a line ending at 500 must start beyond 220 to count as
        // right-aligned.
        if (std::fabs(p.box.x1 - area.x1) <= tolerance && p.box.x0 - area.x0 > 0.3 * area.width())
            p.alignment = docx::Alignment::right;
        else if (std::fabs((p.box.x0 + p.box.x1) / 2 - (area.x0 + area.x1) / 2) <= std::max(3.0, 0.02 * area.width()) &&
                 p.box.x0 - area.x0 > 2 * p.size)
            p.alignment = docx::Alignment::centre;
    }
    // The last line counts as full when it ends within 1.5 sizes of the paragraph's right side: at
    // size 10 and a right side of 500, from 485 on. A paragraph of one line does not count.
    const Rect& last = lines.back()->bbox;
    p.full_last_line = lines.size() >= 2 && last.x1 >= p.box.x1 - std::max(2.0, 1.5 * p.size);
    return p;
}

// Puts one page together in stages, each working on what the earlier ones left: edge rows, ruled
// tables, figures, aligned tables, paragraphs. With `with_pictures` false neither images nor
// figures are gathered, but drawn blocks still are, because ruled tables need them.
PageStory _page_story(pdf_page* page, bool with_pictures) {
    const int flags =
        FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_COLLECT_VECTORS | (with_pictures ? FZ_STEXT_PRESERVE_IMAGES : 0);
    const mu::STextPageHolder text = extract_text_with_letters(page, flags);
    const std::vector<LineRecord> all = page_lines(text.get());
    // From here boxes and lines are in this frame, turned so that the main text runs straight; the
    // geometry tests rely on it.
    const TextFrame frame{main_direction(all)};

    PageStory story;
    story.page = framed(frame, page_bounds(page));
    std::vector<LineRecord> lines;
    std::vector<LineRecord> aside;  // lines running another way, read after the page
    for (const LineRecord& line : all)
        (line.direction == frame.direction ? lines : aside).push_back(in_frame(line, frame));
    // Must come before indexes into `lines` are made. The table search also needs this order,
    // since it compares a line just with the row before it.
    sort_by_baseline(lines);

    std::vector<Rect> rules, paths;
    std::vector<StoryEvent> blocks;
    for (const fz_stext_block* block = text.get()->first_block; block; block = block->next) {
        const Rect box = framed(frame, rect_of(block->bbox));
        if (block->type == FZ_STEXT_BLOCK_VECTOR) {
            // White fills draw nothing on a white page: often a figure's own background.
            const bool white_fill = !block->u.v.stroked && (block->u.v.argb & 0xFFFFFFu) == 0xFFFFFFu;
            // Clipped to the page, so a drawing that runs off the sheet does not stretch a figure
            // beyond it.
            if (!white_fill)
                paths.push_back(box.intersected(story.page));
            // Outside the white test, so a thin white fill still counts as a rule.
            if (box.width() <= RULE_THICKNESS || box.height() <= RULE_THICKNESS)
                rules.push_back(box);
        }
        if (block->type != FZ_STEXT_BLOCK_IMAGE || box.width() < MIN_IMAGE_SIDE || box.height() < MIN_IMAGE_SIDE)
            continue;
        // A block that yields no picture is dropped, and the rest of the page goes on.
        auto picture = block_picture(block);
        if (!picture)
            continue;
        blocks.push_back({box, StoryImage{std::move(*picture), box.width(), false}});
    }

    // Measured before headers and footers are set aside, so their lines count towards the margins
    // too.
    const PageEdges edges = _page_edges(lines);
    const auto [top, bottom] = edge_rows(lines, story.page);
    if (!top.empty())
        story.top = row_paragraphs(lines, top, edges);
    if (!bottom.empty())
        story.bottom = row_paragraphs(lines, bottom, edges);
    std::vector<bool> used(lines.size(), false);
    for (std::size_t i : top)
        used[i] = true;
    for (std::size_t i : bottom)
        used[i] = true;

    // `taken`, and the line indexes in the tables found, refer to positions in `body` and not in
    // `lines`.
    std::vector<LineRecord> body;
    std::vector<std::size_t> body_index;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!used[i]) {
            body.push_back(lines[i]);
            body_index.push_back(i);
        }
    // Ruled tables first (a figure leaves their rules alone), then drawn figures with their
    // labels, then tables of lined-up cells among what is left.
    std::vector<bool> taken(body.size(), false);
    std::vector<Rect> table_boxes;
    // Moves the tables into the blocks and notes their boxes, which the figure search needs in
    // order to keep off them.
    auto add_tables = [&](std::vector<FoundTable> tables) {
        for (FoundTable& table : tables) {
            table_boxes.push_back(table.box);
            blocks.push_back({table.box, std::move(table.table)});
        }
    };
    add_tables(_ruled_tables(body, rules, taken));
    // Stays empty without pictures, so the labels of a drawing are then read as ordinary text.
    std::vector<Rect> figures;
    if (with_pictures)
        figures = _figure_areas(paths, body, table_boxes, story.page);
    // The middle decides, so a label that sticks out a little over the figure's edge still belongs
    // to it.
    auto in_figure = [&](const Rect& r) {
        const Point middle{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
        return std::any_of(figures.begin(), figures.end(), [&](const Rect& f) { return f.contains(middle); });
    };
    // A figure is pictured as a whole area of the page, so an image inside it would otherwise be
    // shown twice.
    std::erase_if(blocks, [&](const StoryEvent& block) {
        return std::holds_alternative<StoryImage>(block.content) && in_figure(block.box);
    });
    for (const Rect& figure : figures) {
        // The picture is made from the page itself, so the box has to leave the reading frame
        // first.
        const Rect on_page = frame.to_page(figure);
        StoryImage image;
        image.width = figure.width();
        image.picture =
            area_picture(page, fz_make_rect(static_cast<float>(on_page.x0), static_cast<float>(on_page.y0),
                                            static_cast<float>(on_page.x1), static_cast<float>(on_page.y1)));
        blocks.push_back({figure, std::move(image)});
    }
    // Marks figure labels before the next table search, or lined-up axis labels could pass for a
    // table and come out a second time as text.
    for (std::size_t i = 0; i < body.size(); ++i)
        taken[i] = taken[i] || in_figure(body[i].bbox);
    add_tables(_aligned_tables(body, rules, taken));
    std::vector<LineRecord> running;
    for (std::size_t i = 0; i < body.size(); ++i)
        if (!taken[i])
            running.push_back(body[i]);
    for (const PageParagraph& paragraph : page_paragraphs(running)) {
        // Pointers into `running`, which must not change while paragraphs are being built from it.
        std::vector<const LineRecord*> members;
        for (std::size_t i : paragraph.lines)
            members.push_back(&running[i]);
        ExportParagraph p = _export_paragraph(members, paragraph.runs, edges);
        if (paragraph.list_item)
            p.marker = list_marker(p.text);
        p.verbatim = paragraph.verbatim;
        // Verbatim text keeps its own line layout, so an alignment guessed from its edges is
        // overruled.
        if (p.verbatim)
            p.alignment = docx::Alignment::left;
        blocks.push_back({paragraph.bbox, std::move(p)});
    }

    std::vector<Rect> boxes;
    for (const StoryEvent& block : blocks)
        boxes.push_back(block.box);
    // 1.2 times the median size, so a large title has little pull: sizes 8, 10, 10, 10 and 18 give
    // 12. The same 12 serves a page without lines.
    double line_height = 12;
    if (!lines.empty()) {
        std::vector<double> sizes;
        for (const LineRecord& line : lines)
            sizes.push_back(line.size);
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
        line_height = 1.2 * sizes[sizes.size() / 2];
    }
    // The order is a list of indexes into `boxes`, which runs parallel to `blocks`; the blocks are
    // moved out and not read again.
    for (std::size_t i : reading_order(boxes, line_height))
        story.events.push_back(std::move(blocks[i]));
    // Needs the final order, since it moves captions by their position in it.
    captions_after_pictures(story.events);

    // Added after captions are placed, so a sideways line is not taken for one. The page's edges
    // were measured on the main text and do not apply, hence the empty PageEdges.
    for (const LineRecord& line : aside)
        story.events.push_back({line.bbox, _export_paragraph({&line}, paragraph_runs({&line}), PageEdges{})});
    return story;
}

}  // namespace velumo::engine
