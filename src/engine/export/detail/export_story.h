#pragma once
// The export's internal steps: a page's content as a reader takes it (paragraphs rebuilt from
// its lines, tables, pictures, in reading order), and what the pages say together (the body
// text's size, headings, running headers and footers, paragraphs that go on in the next column
// or on the next page). Boxes are in the page's reading frame (text_frame.h): points, y down.
// Every call extracts afresh.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/export/docx_writer.h"
#include "engine/text/list_markers.h"
#include "engine/text/page_lines.h"
#include "engine/text/page_paragraphs.h"
#include "mupdf/holders.h"

namespace velumo::engine {

struct ExportParagraph {
    std::vector<TextRun> runs;
    std::string text;  // the runs' texts
    Rect box;
    double size = 12;   // the size most of its characters have
    bool bold = false;  // most of its characters are bold
    docx::Alignment alignment = docx::Alignment::left;
    double first_indent = 0;  // the first line's indent against the next, points
    int lines = 1;
    bool full_last_line = false;       // the last line runs to the paragraph's right edge
    bool verbatim = false;             // program code: lines kept as they stand (PageParagraph)
    std::optional<ListMarker> marker;  // a list item's marker, still at the start of the text
};

struct ExportTable {
    std::vector<std::vector<ExportParagraph>> rows;  // a cell for each column; an empty cell has no runs
    std::vector<double> widths;                      // of the columns, points
    std::vector<docx::Alignment> alignments;         // of the columns' text
    bool ruled = false;
};

struct StoryImage {
    docx::Picture picture;
    double width = 0;            // of the image's box, points
    bool caption_after = false;  // the next event is its caption: Word keeps them together
};

struct StoryEvent {
    Rect box;
    std::variant<ExportParagraph, ExportTable, StoryImage> content;
};

struct PageStory {
    Rect page;                       // the displayed page, in the reading frame
    std::vector<StoryEvent> events;  // in reading order
    // Rows of lines standing apart at the top and the bottom edge of the page, each row's parts
    // left to right: running headers and footers, where they repeat from page to page.
    std::vector<ExportParagraph> top;
    std::vector<ExportParagraph> bottom;
};

// What table finding takes from the lines of a page.
struct FoundTable {
    ExportTable table;
    Rect box;
    std::vector<std::size_t> lines;  // indices of the lines it is made of
};

// The page in reading order. With pictures false (for its text alone) images and drawn figures
// are left out, a figure's labels read as text. Throws mu::Error when the page or an image
// cannot be read.
PageStory _page_story(pdf_page* page, bool with_pictures);

// Tables among lines in a reading frame (sorted as page_paragraphs wants them), the lines in
// `taken` left out and those of the tables found added: a grid of ruled lines with text in its
// cells (rules: thin drawn lines), or rows of short cells on shared baselines whose columns line
// up from row to row. Columns of running text are not tables.
std::vector<FoundTable> _ruled_tables(const std::vector<LineRecord>& lines, const std::vector<Rect>& rules,
                                      std::vector<bool>& taken);
std::vector<FoundTable> _aligned_tables(const std::vector<LineRecord>& lines, const std::vector<Rect>& rules,
                                        std::vector<bool>& taken);

// Figures drawn with vector paths (charts, diagrams) in a reading frame: places where many paths
// lie together, with only short labels of text among them, grown to take in the labels at their
// edges. Paths inside the given tables are no figure. A figure is exported as its picture.
std::vector<Rect> _figure_areas(const std::vector<Rect>& paths, const std::vector<LineRecord>& lines,
                                const std::vector<Rect>& tables, const Rect& page);

// What a paragraph's lines are measured against on their page.
struct PageEdges {
    std::vector<double> rights;  // where several lines end: the right margins of justified text
    std::vector<double> lefts;   // where each line starts, sorted
    Rect area;                   // all the lines
};
PageEdges _page_edges(const std::vector<LineRecord>& lines);

// A paragraph's export record from the lines it is made of: its look, and how its lines line up
// (a single line by where it stands among the page's lines).
ExportParagraph _export_paragraph(const std::vector<const LineRecord*>& lines, const std::vector<TextRun>& runs,
                                  const PageEdges& edges);

// The document's body text size: the size most characters of its paragraphs have.
double _body_size(const std::vector<PageStory>& pages);

// What the export makes of a paragraph among the document's others.
enum class Role { body, heading, caption, list_item, note };

struct DocumentLook {
    double body_size = 12;
    std::vector<std::pair<double, bool>> heading_looks;  // (size, bold), Heading 1 first
};

DocumentLook _document_look(const std::vector<PageStory>& pages);
Role _role_of(const ExportParagraph& paragraph, const DocumentLook& look);
// 1 to 3 for a heading.
int _heading_level(const ExportParagraph& paragraph, const DocumentLook& look);

// What a reader should see of a text: Symbol's and Wingdings' private bullets as real ones, and
// no U+FFFD or control characters where no glyph name or map told the letter.
std::string _readable(const std::string& text);

// A caption: "Şekil 3", "Tablo 1.", "Figure 2:" and the like at the start.
bool _is_caption(const std::string& text);

// Whether `after`, which starts a column or a page, goes on with the paragraph `before` ends:
// it starts in lower case after no full stop, or the last line of `before` runs full width
// without ending a sentence; never a list item, program code, an indented first line or a
// change of look.
bool _continues(const ExportParagraph& before, const ExportParagraph& after);
// `after` appended to `before`: one space between them, or the word a hyphen broke made whole.
void _join_paragraphs(ExportParagraph& before, const ExportParagraph& after);

// A running header or footer: the row as on the first page it runs on, and the numbers in it on
// every page it runs on (those that follow the page number are page numbers).
struct RunningRow {
    std::vector<ExportParagraph> parts;
    int page = 0;
    std::vector<std::pair<int, std::vector<int>>> numbers;  // (page index, the row's numbers)
};

struct RunningMargins {
    std::optional<RunningRow> header;
    std::optional<RunningRow> footer;
};

// One block of the document in reading order.
struct StoryBlock {
    std::variant<ExportParagraph, ExportTable, StoryImage> content;
    Role role = Role::body;  // of a paragraph
    int page = 0;            // where its last part is
};

// The pages' events in order, with each paragraph that goes on in the next column (or, across
// pages, on the next page) joined to it; pictures, tables, captions, notes and program code met
// between the two parts follow the joined paragraph. Pages' top and bottom rows are left out.
std::vector<StoryBlock> _document_blocks(std::vector<PageStory>& pages, const DocumentLook& look, bool across_pages);

// The rows at the top (bottom) edge of the pages that repeat on other pages with only numbers
// changed, or give a page number alone, are taken out of the pages; the most frequent becomes
// the header (footer). Rows that do not run go back into their page's events, first (last).
RunningMargins _take_running_margins(std::vector<PageStory>& pages);

}  // namespace velumo::engine
