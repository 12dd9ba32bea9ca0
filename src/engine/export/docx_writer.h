#pragma once
// A Word document (Office Open XML, .docx) of our own making, on A4 pages: paragraphs of styled
// runs (body text, headings of three levels, captions, list items of bullet and numbered lists),
// tables, inline pictures, and a page header and footer that may show the page number. Everything
// is kept in memory until package() zips it, so nothing reaches a file before the document is
// complete.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mupdf/bytes.h"

namespace velumo::engine::docx {

enum class PictureFormat { jpeg, png };

// An encoded picture file and its size in pixels (its aspect ratio gives the height).
struct Picture {
    mu::Bytes data;
    PictureFormat format = PictureFormat::png;
    int pixel_width = 0;
    int pixel_height = 0;
};

enum class Alignment { left, centre, right, justified };
enum class Style { normal, heading_1, heading_2, heading_3, caption, list_paragraph };
// What Word writes in place of a run's text: the number of the page it stands on, or the count.
enum class Field { none, page, pages };

// Text is UTF-8; characters XML cannot carry (most control characters) are left out.
struct Run {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool fixed_width = false;            // in a fixed-width font (program code)
    std::optional<double> size_pt;       // rounded to the half point Word stores
    std::optional<std::uint32_t> color;  // 0xRRGGBB
    int rise = 0;                        // 1 superscript, -1 subscript
    Field field = Field::none;
};

enum class ListFormat { bullet, decimal, lower_letter, upper_letter };

struct ListItem {
    int list = 0;   // what add_list returned
    int level = 0;  // 0 to 2
};

struct ParagraphFormat {
    Style style = Style::normal;
    Alignment alignment = Alignment::left;
    double first_line_indent_pt = 0;  // the first line's indent against the others
    std::optional<ListItem> list;
};

struct TableCell {
    std::vector<Run> runs;
    Alignment alignment = Alignment::left;
};

struct Table {
    std::vector<double> column_widths_pt;      // scaled down to the text width when wider
    std::vector<std::vector<TableCell>> rows;  // each row as many cells as columns
    bool borders = false;
    bool header_row = false;  // the first row repeats on every page the table runs over
};

class Writer {
public:
    void add_paragraph(const std::vector<Run>& runs, const ParagraphFormat& format = {});
    // In a paragraph of its own, width_inches wide; with_next keeps it on the page of the
    // paragraph after it (its caption). Throws std::invalid_argument for a picture without pixels
    // or a width that is not positive.
    void add_picture(Picture picture, double width_inches, bool with_next = false);
    // Throws std::invalid_argument for a table without columns or with a row of another width.
    void add_table(const Table& table);
    // A new list: its items are numbered from `start` (bullet lists ignore it). `marker` is the
    // bullet of a bullet list, or how a number is written, with %1 for the number: "%1)".
    // Returns the list's id for ListItem.
    int add_list(ListFormat format, const std::string& marker, int start);
    void set_header(const std::vector<Run>& runs, Alignment alignment);
    void set_footer(const std::vector<Run>& runs, Alignment alignment);

    // The .docx file's bytes. Throws Failure when the parts cannot be zipped.
    mu::Bytes package() const;

private:
    struct List {
        ListFormat format;
        std::string marker;
        int start;
    };
    struct Margin {
        std::vector<Run> runs;
        Alignment alignment;
    };

    std::string body_;
    bool ends_with_table_ = false;
    std::vector<Picture> pictures_;  // word/media/image{n}, relationship rId{n + 1}
    std::vector<List> lists_;
    std::optional<Margin> header_;
    std::optional<Margin> footer_;
};

}  // namespace velumo::engine::docx
