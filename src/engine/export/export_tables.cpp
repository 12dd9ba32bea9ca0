// Tables on a page: the cells of a grid of drawn lines, or rows of short cells whose columns line
// up from row to row.

#include <algorithm>
#include <cmath>

#include "detail/export_story.h"
#include "detail/groups.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

// Rules closer than this meet: the lines of one grid, or two rules at one place.
constexpr double MEET = 2.5;
// Cells with this many characters are running text; columns mostly of them are no table.
constexpr int PROSE_CELL = 30;

double centre_x(const Rect& r) { return (r.x0 + r.x1) / 2; }
double centre_y(const Rect& r) { return (r.y0 + r.y1) / 2; }

// Thin and at least 10 long; a dot or short tick is neither horizontal nor vertical, and no rule
// can be both.
bool horizontal(const Rect& r) { return r.height() <= MEET && r.width() >= 10; }
bool vertical(const Rect& r) { return r.width() <= MEET && r.height() >= 10; }

// Positions apart by more than MEET, from positions in any order.
std::vector<double> distinct(std::vector<double> values) {
    // Compares with the last value kept, not the last one seen: 100, 102 and 104 give 100 and 104.
    // The lowest of a close group stands for it.
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (double v : values)
        if (kept.empty() || v - kept.back() > MEET)
            kept.push_back(v);
    return kept;
}

// Groups of horizontal and vertical rules that cross or touch one another.
std::vector<std::vector<Rect>> grids(const std::vector<Rect>& rules) {
    // Filled areas and short marks are dropped first, so they cannot tie two grids together.
    std::vector<Rect> lines;
    for (const Rect& r : rules)
        if (horizontal(r) || vertical(r))
            lines.push_back(r);
    // Joined rules share a root, so a chain of crossings ends up as one group even where two of
    // its rules do not touch.
    _Groups crossing(lines.size());
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = 0; b < lines.size(); ++b) {
            // The loops visit both orders of a pair; this keeps the one with the horizontal rule
            // first, so a crossing is tested once.
            if (!horizontal(lines[a]) || !vertical(lines[b]))
                continue;
            const Rect& h = lines[a];
            const Rect& v = lines[b];
            // Ends may fall short by MEET: a horizontal rule from 100 to 300 still meets a
            // vertical one centred at 302.
            if (centre_x(v) >= h.x0 - MEET && centre_x(v) <= h.x1 + MEET && centre_y(h) >= v.y0 - MEET &&
                centre_y(h) <= v.y1 + MEET)
                crossing.join(a, b);
        }
    // One slot per line, filled at the root's index. The slots left empty fall to the same test
    // that drops groups with fewer than two rules in either direction.
    std::vector<std::vector<Rect>> groups(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        groups[crossing.root(i)].push_back(lines[i]);
    std::erase_if(groups, [](const std::vector<Rect>& g) {
        return std::count_if(g.begin(), g.end(), horizontal) < 2 || std::count_if(g.begin(), g.end(), vertical) < 2;
    });
    return groups;
}

// The text of a column lines up at its left edges, its right edges (figures) or its centres.
docx::Alignment column_alignment(const std::vector<Rect>& cells) {
    // A single cell shows no pattern to judge by, so it counts as left.
    if (cells.size() < 2)
        return docx::Alignment::left;
    // How far one position wanders over the column; the smallest spread tells what the text is
    // lined up on.
    auto spread = [&](auto at) {
        double low = at(cells.front()), high = low;
        for (const Rect& c : cells) {
            low = std::min(low, at(c));
            high = std::max(high, at(c));
        }
        return high - low;
    };
    const double left = spread([](const Rect& r) { return r.x0; });
    const double right = spread([](const Rect& r) { return r.x1; });
    const double middle = spread([](const Rect& r) { return centre_x(r); });
    // Left wins within 2 units and on ties. With lefts at 400, 410 and 418 and rights at 450, 450
    // and 451, the spreads are 18 and 1, with about 9.5 for the centres, so the column is
    // right-aligned.
    if (left <= 2 || (left <= right && left <= middle))
        return docx::Alignment::left;
    return right <= middle ? docx::Alignment::right : docx::Alignment::centre;
}

// The lines of each cell of each row.
using Cells = std::vector<std::vector<std::vector<const LineRecord*>>>;

// A table from the lines of its cells; `lines` is left to the caller.
FoundTable table_of(const Cells& cells, std::vector<double> widths, bool ruled) {
    // Shared by both kinds of table. Each row must have an entry for each width, even if it is
    // empty. The box found here is that of the text; `grid_table` replaces it with the box of the
    // rules.
    FoundTable found;
    found.table.widths = std::move(widths);
    found.table.ruled = ruled;
    const std::size_t columns = found.table.widths.size();
    std::vector<std::vector<Rect>> column_boxes(columns);
    bool first = true;
    for (const auto& row : cells) {
        std::vector<ExportParagraph> paragraphs;
        for (std::size_t c = 0; c < columns; ++c) {
            std::vector<const LineRecord*> members = row[c];
            // Top to bottom within the cell; lines on one baseline keep the order they came in.
            std::stable_sort(members.begin(), members.end(),
                             [](const LineRecord* a, const LineRecord* b) { return a->origin.y < b->origin.y; });
            if (members.empty()) {
                // An empty cell still takes its place, or the cells after it would slip one column
                // to the left.
                paragraphs.emplace_back();
                continue;
            }
            for (const LineRecord* line : members) {
                found.box = first ? line->bbox : found.box.united(line->bbox);
                first = false;
                column_boxes[c].push_back(line->bbox);
            }
            // The page's margins say nothing about text inside a cell, so no edges are passed; the
            // column's alignment is worked out separately from its line boxes.
            paragraphs.push_back(_export_paragraph(members, paragraph_runs(members), PageEdges{}));
        }
        found.table.rows.push_back(std::move(paragraphs));
    }
    for (const auto& boxes : column_boxes)
        found.table.alignments.push_back(column_alignment(boxes));
    return found;
}

// Reads a group of rules as a grid and sorts lines into its cells. `taken` is changed only once
// the table is accepted, so a rejected grid leaves its text free for paragraphs or other tables.
std::optional<FoundTable> grid_table(const std::vector<Rect>& grid, const std::vector<LineRecord>& lines,
                                     std::vector<bool>& taken) {
    std::vector<double> xs, ys;
    for (const Rect& r : grid)
        (vertical(r) ? xs : ys).push_back(vertical(r) ? centre_x(r) : centre_y(r));
    // The two sides of a double rule, or pieces of one broken rule, become a single position.
    xs = distinct(std::move(xs));
    ys = distinct(std::move(ys));
    // Three verticals make two columns; a plain frame around text has two and is no table.
    if (xs.size() < 3 || ys.size() < 2)
        return std::nullopt;
    Cells cells(ys.size() - 1, std::vector<std::vector<const LineRecord*>>(xs.size() - 1));
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Rect& box = lines[i].bbox;
        const double x = centre_x(box), y = centre_y(box);
        // The line's centre must lie strictly inside the outer rules, which also keeps the column
        // and row found below within range.
        if (taken[i] || x <= xs.front() || x >= xs.back() || y <= ys.front() || y >= ys.back())
            continue;
        // The last rule at or before the centre opens the cell. With rules at 100, 200 and 300, a
        // centre of 250 finds 300 as the next rule, at index 2, and so falls in column 1.
        const auto column = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin() - 1);
        const auto row = static_cast<std::size_t>(std::upper_bound(ys.begin(), ys.end(), y) - ys.begin() - 1);
        cells[row][column].push_back(&lines[i]);
        members.push_back(i);
    }
    // Rows of a double rule hold no text.
    std::erase_if(cells, [](const auto& row) {
        return std::all_of(row.begin(), row.end(), [](const auto& cell) { return cell.empty(); });
    });
    // A grid with fewer than two lines of text is more likely a box or a drawing than a table.
    if (cells.empty() || members.size() < 2)
        return std::nullopt;
    std::vector<double> widths;
    // Widths come from the rules, so an empty column keeps its drawn width.
    for (std::size_t c = 0; c + 1 < xs.size(); ++c)
        widths.push_back(xs[c + 1] - xs[c]);
    for (std::size_t i : members)
        taken[i] = true;
    FoundTable found = table_of(cells, std::move(widths), true);
    // The whole grid, not just its text, so that the figure search and the reading order see the
    // table's full extent.
    found.box = {xs.front(), ys.front(), xs.back(), ys.back()};
    found.lines = std::move(members);
    return found;
}

// A cell cut from a line of the page.
struct Piece {
    // A copy of part of the line with its own box and text, so pointers to it stay good only as
    // long as its row lives.
    LineRecord line;
    std::size_t source = 0;  // the line's index
};

// The baseline is that of the first line put in the row and does not drift as others join; the
// size is the largest among them.
struct Row {
    std::vector<Piece> cells;  // left to right
    double baseline = 0;
    double size = 0;
};

// Untaken lines on shared baselines, top to bottom, cut into cells where their parts stand apart.
std::vector<Row> baseline_rows(const std::vector<LineRecord>& lines, const std::vector<bool>& taken) {
    // Needs `lines` sorted by baseline, since a line is compared with the last row alone. At size
    // 10, baselines 100 and 102 share a row, while 104 opens a new one.
    std::vector<Row> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (taken[i])
            continue;
        const LineRecord& line = lines[i];
        if (rows.empty() || std::fabs(rows.back().baseline - line.origin.y) > std::max(1.6, 0.35 * line.size))
            rows.push_back({{}, line.origin.y, line.size});
        rows.back().size = std::max(rows.back().size, line.size);
        // Pieces of one line share its index, so the whole line can be marked as taken later.
        for (LineRecord& piece : cut_at_wide_gaps(lines[i]))
            rows.back().cells.push_back({std::move(piece), i});
    }
    // Lines of one row may come in any sideways order, so the cells are sorted once the row is
    // complete.
    for (Row& row : rows)
        std::sort(row.cells.begin(), row.cells.end(),
                  [](const Piece& a, const Piece& b) { return a.line.bbox.x0 < b.line.bbox.x0; });
    return rows;
}

using Columns = std::vector<std::pair<double, double>>;

std::optional<std::size_t> column_at(const Columns& columns, double x) {
    // The first match wins. The 0.01 lets a column of no width still hold its own start.
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (x >= columns[c].first && x < columns[c].second + 0.01)
            return c;
    return std::nullopt;
}

// The columns of a run of rows: the cells' extents merged where they overlap; nothing when some
// row has two cells in one column.
std::optional<Columns> columns_of(const std::vector<Row>& rows) {
    // Extents 100–150, 102–180 and 200–240 give the columns 100–180 and 200–240. Extents that
    // merely touch stay apart.
    Columns spans;
    for (const Row& row : rows)
        for (const Piece& cell : row.cells)
            spans.push_back({cell.line.bbox.x0, cell.line.bbox.x1});
    std::sort(spans.begin(), spans.end());
    Columns columns;
    for (const auto& s : spans) {
        if (!columns.empty() && s.first < columns.back().second)
            columns.back().second = std::max(columns.back().second, s.second);
        else
            columns.push_back(s);
    }
    // A wide cell can bridge two columns: 100–170 in one row merges 100–150 and 160–200 of
    // another, which then has two cells in one column, and the run is no table.
    for (const Row& row : rows) {
        std::vector<std::size_t> used;
        for (const Piece& cell : row.cells) {
            const auto c = column_at(columns, cell.line.bbox.x0);
            if (!c || std::find(used.begin(), used.end(), *c) != used.end())
                return std::nullopt;
            used.push_back(*c);
        }
    }
    return columns;
}

// Decides whether a run of rows is a table, by its columns, the length of its cells and the number
// of rows, in that order. Nothing outside is changed; the caller marks the lines.
std::optional<FoundTable> aligned_table(const std::vector<Row>& rows, const std::vector<Rect>& rules) {
    const auto columns = columns_of(rows);
    if (!columns || columns->size() < 2)
        return std::nullopt;
    int cells = 0, prose = 0;
    for (const Row& row : rows)
        for (const Piece& cell : row.cells) {
            ++cells;
            if (code_point_count(cell.line.text) >= PROSE_CELL)
                ++prose;
        }
    // Two fifths of long cells are enough to reject: 4 of 10 fails, 3 of 10 passes. Columns of
    // running text line up as well as a table does.
    if (5 * prose >= 2 * cells)
        return std::nullopt;
    // Two rows that line up are as often two columns' lines that happen to: three make a table.
    if (rows.size() < 3)
        return std::nullopt;
    const double top = rows.front().cells.front().line.bbox.y0;
    const double bottom = rows.back().cells.front().line.bbox.y1;
    const double left = columns->front().first, right = columns->back().second;
    // One horizontal rule is enough, if it spans at least 70% of the width and lies no more than
    // two sizes outside the rows. With a first row of size 10 at 300, it may start from 280 on.
    const bool ruled = std::any_of(rules.begin(), rules.end(), [&](const Rect& r) {
        return horizontal(r) && r.y0 >= top - 2 * rows.front().size && r.y1 <= bottom + 2 * rows.back().size &&
               r.width() >= 0.7 * (right - left);
    });
    Cells grid;
    std::vector<std::size_t> sources;
    for (const Row& row : rows) {
        std::vector<std::vector<const LineRecord*>> row_cells(columns->size());
        for (const Piece& cell : row.cells) {
            // The column is certain to exist, because `columns_of` has already placed this cell.
            // The pointer leads into `rows`, which outlives the grid.
            row_cells[*column_at(*columns, cell.line.bbox.x0)].push_back(&cell.line);
            // Several cells may come from one line, whose index is wanted once.
            if (std::find(sources.begin(), sources.end(), cell.source) == sources.end())
                sources.push_back(cell.source);
        }
        grid.push_back(std::move(row_cells));
    }
    // Each column reaches halfway into the gap to the next.
    std::vector<double> widths;
    for (std::size_t c = 0; c < columns->size(); ++c) {
        // Columns 100–180 and 200–240 meet at 190, giving widths of 90 and 50, which add up to the
        // full 140. The outer columns end at their text.
        const double from = c == 0 ? (*columns)[c].first : ((*columns)[c - 1].second + (*columns)[c].first) / 2;
        const double to =
            c + 1 == columns->size() ? (*columns)[c].second : ((*columns)[c].second + (*columns)[c + 1].first) / 2;
        widths.push_back(to - from);
    }
    FoundTable found = table_of(grid, std::move(widths), ruled);
    found.lines = std::move(sources);
    return found;
}

}  // namespace

std::vector<FoundTable> _ruled_tables(const std::vector<LineRecord>& lines, const std::vector<Rect>& rules,
                                      std::vector<bool>& taken) {
    // Grids share `taken`, so a line that lies inside two of them goes to the first that becomes a
    // table.
    std::vector<FoundTable> tables;
    for (const std::vector<Rect>& grid : grids(rules))
        if (auto table = grid_table(grid, lines, taken))
            tables.push_back(std::move(*table));
    return tables;
}

std::vector<FoundTable> _aligned_tables(const std::vector<LineRecord>& lines, const std::vector<Rect>& rules,
                                        std::vector<bool>& taken) {
    std::vector<FoundTable> tables;
    // Cut once, before anything is marked here. The runs below do not share rows, so marks made
    // for one run do not matter to the next.
    const std::vector<Row> rows = baseline_rows(lines, taken);
    for (std::size_t start = 0; start < rows.size();) {
        // A row with a single cell cannot start a run, and it ends one as well.
        if (rows[start].cells.size() < 2) {
            ++start;
            continue;
        }
        std::size_t end = start + 1;
        // Rows belong together up to 2.5 times the larger size: at size 10, baselines 25 apart go
        // on and 26 apart break the run.
        while (end < rows.size() && rows[end].cells.size() >= 2 &&
               rows[end].baseline - rows[end - 1].baseline <= 2.5 * std::max(rows[end].size, rows[end - 1].size))
            ++end;
        const std::vector<Row> run(rows.begin() + static_cast<std::ptrdiff_t>(start),
                                   rows.begin() + static_cast<std::ptrdiff_t>(end));
        // A run that fails stays untaken, and its lines are later read as paragraphs.
        if (auto table = aligned_table(run, rules)) {
            for (std::size_t i : table->lines)
                taken[i] = true;
            tables.push_back(std::move(*table));
        }
        // A run is accepted or dropped as a whole; no shorter part of it is tried again.
        start = end;
    }
    return tables;
}

}  // namespace velumo::engine
