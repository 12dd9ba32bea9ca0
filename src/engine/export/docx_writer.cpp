/*
 * Turns paragraphs, pictures, tables and lists into the XML of a Word document and packs it with
 * its fixed parts into a zip. The add methods append to one body string in call order, while
 * pictures, lists, the header and the footer are kept aside until package() is called. Ids are
 * taken from the counts at the time of the call, so call order fixes them, and a list has to be
 * added before a paragraph can refer to its number. package() changes nothing in the writer: it
 * derives the optional parts from what was collected, builds each part as a string and hands views
 * of them to the archive.
 */
#include "docx_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "docx_parts.h"
#include "engine/base/unicode_text.h"
#include "engine/base/zip_archive.h"

namespace velumo::engine::docx {

namespace {

constexpr double EMU_PER_INCH = 914400;
constexpr double TWIPS_PER_POINT = 20;
// The text width of the page (6.3 inches): tables wider than that are scaled down to it.
constexpr double TEXT_WIDTH_TWIPS = 9072;

// The run's content: text elements, with tabs and line ends as Word's own elements.
std::string run_content(std::string_view text) {
    // Text gathers in part until a tab, a line end or the end of the run flushes it. "a\tb" gives
    // a text element, a tab element and another text element, in that order.
    std::string xml;
    std::string part;
    auto flush = [&] {
        const std::string escaped = xml_escaped(part);
        // Nothing is written for an empty piece or one whose characters were all dropped by
        // xml_escaped. The space attribute keeps blanks at the edges of a piece, which would
        // otherwise be lost where two runs meet.
        if (!escaped.empty())
            xml += "<w:t xml:space=\"preserve\">" + escaped + "</w:t>";
        part.clear();
    };
    for (char32_t c : code_points(text)) {
        if (c == '\t' || c == '\n' || c == '\r') {
            flush();
            xml += c == '\t' ? "<w:tab/>" : "<w:br/>";
            continue;
        }
        append_utf8(part, c);
    }
    flush();
    return xml;
}

std::string hex_colour(std::uint32_t rgb) {
    // The mask keeps the value to six digits, which with the terminator fit the buffer. Zeros pad
    // on the left: 0x1F gives "00001F".
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// The properties are added in the order the schema sets for a run, from font to vertical
// alignment, so a new one has to go in at its proper place and not simply at the end.
std::string run_xml(const Run& run) {
    std::string properties;
    if (run.fixed_width)
        properties += "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>";
    if (run.bold)
        properties += "<w:b/><w:bCs/>";
    if (run.italic)
        properties += "<w:i/><w:iCs/>";
    if (run.color)
        properties += "<w:color w:val=\"" + hex_colour(*run.color) + "\"/>";
    if (run.size_pt) {
        // Word stores sizes in half points: 10.5 pt becomes 21. The floor of 2 keeps tiny, zero or
        // negative sizes at 1 pt.
        const std::string half_points = std::to_string(std::max(2L, std::lround(*run.size_pt * 2)));
        properties += "<w:sz w:val=\"" + half_points + "\"/><w:szCs w:val=\"" + half_points + "\"/>";
    }
    if (run.rise != 0)
        properties += std::string("<w:vertAlign w:val=\"") + (run.rise > 0 ? "superscript" : "subscript") + "\"/>";
    const std::string look = properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>";
    if (run.field != Field::none) {
        const char* instruction = run.field == Field::page ? " PAGE " : " NUMPAGES ";
        return std::string("<w:fldSimple w:instr=\"") + instruction + "\"><w:r>" + look +
               "<w:t>1</w:t></w:r></w:fldSimple>";
    }
    const std::string content = run_content(run.text);
    // A run with no content is dropped along with its formatting, so callers need not filter empty
    // runs.
    return content.empty() ? "" : "<w:r>" + look + content + "</w:r>";
}

// These ids must match the style ids that styles_xml defines. Normal gives null, and the paragraph
// then names no style and falls to the default one.
const char* style_id(Style style) {
    switch (style) {
    case Style::heading_1:
        return "Heading1";
    case Style::heading_2:
        return "Heading2";
    case Style::heading_3:
        return "Heading3";
    case Style::caption:
        return "Caption";
    case Style::list_paragraph:
        return "ListParagraph";
    case Style::normal:
        break;
    }
    return nullptr;
}

// Word's value for justified text is "both". Left gives null, since none of the styles set an
// alignment that would have to be undone.
const char* justification(Alignment alignment) {
    switch (alignment) {
    case Alignment::centre:
        return "center";
    case Alignment::right:
        return "right";
    case Alignment::justified:
        return "both";
    case Alignment::left:
        break;
    }
    return nullptr;
}

long twips(double points) { return std::lround(points * TWIPS_PER_POINT); }

// Properties are added in schema order: style, list, indent, alignment. With no runs the result is
// still a paragraph element, which a table cell relies on because it must contain one.
std::string paragraph_xml(const std::vector<Run>& runs, const ParagraphFormat& format) {
    std::string properties;
    if (const char* id = style_id(format.style))
        properties += std::string("<w:pStyle w:val=\"") + id + "\"/>";
    // The level is clamped to the three that numbering_xml defines, so deeper nesting looks like
    // the third. The list number is the one add_list returned.
    if (format.list)
        properties += "<w:numPr><w:ilvl w:val=\"" + std::to_string(std::clamp(format.list->level, 0, 2)) +
                      "\"/><w:numId w:val=\"" + std::to_string(format.list->list) + "\"/></w:numPr>";
    // A list paragraph takes its indent from its numbering level, and one set here would override
    // that. Word has separate attributes for the two directions, both positive: 18 pt gives
    // firstLine 360, -18 pt gives hanging 360. An indent that rounds to zero writes nothing.
    const long indent = twips(format.first_line_indent_pt);
    if (!format.list && indent > 0)
        properties += "<w:ind w:firstLine=\"" + std::to_string(indent) + "\"/>";
    else if (!format.list && indent < 0)
        properties += "<w:ind w:hanging=\"" + std::to_string(-indent) + "\"/>";
    if (const char* jc = justification(format.alignment))
        properties += std::string("<w:jc w:val=\"") + jc + "\"/>";
    std::string xml = "<w:p>";
    if (!properties.empty())
        xml += "<w:pPr>" + properties + "</w:pPr>";
    for (const Run& run : runs)
        xml += run_xml(run);
    return xml + "</w:p>";
}

// The extension also selects the content type, through the defaults in content_types_xml, so the
// two must agree.
std::string extension_of(PictureFormat format) { return format == PictureFormat::jpeg ? "jpeg" : "png"; }

// Named by position, counting from 1: the first picture, if a PNG, is "image1.png". The body and
// package() both call this, so their names agree as long as the pictures keep their order.
std::string media_name(const std::vector<Picture>& pictures, std::size_t index) {
    return "image" + std::to_string(index + 1) + "." + extension_of(pictures[index].format);
}

const char* const TABLE_BORDERS =
    "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/></w:tblBorders>";

}  // namespace

void Writer::add_paragraph(const std::vector<Run>& runs, const ParagraphFormat& format) {
    body_ += paragraph_xml(runs, format);
    ends_with_table_ = false;
}

// Takes the picture by value and moves it into the writer, which holds the bytes until packaging.
void Writer::add_picture(Picture picture, double width_inches, bool with_next) {
    // Checked before anything is stored, so a throw leaves the writer as it was. The negated
    // comparison also rejects a width that is not a number.
    if (picture.pixel_width <= 0 || picture.pixel_height <= 0 || picture.data.empty() || !(width_inches > 0))
        throw std::invalid_argument("add_picture: a picture needs pixels and a positive width");
    const long cx = std::lround(width_inches * EMU_PER_INCH);
    // The height follows from the pixel ratio: 2 inches wide at 400 x 300 pixels gives cx 1828800
    // and cy 1371600. The floor of 1 keeps a very flat picture from rounding to no height.
    const long cy = std::max(1L, std::lround(static_cast<double>(cx) * picture.pixel_height / picture.pixel_width));
    const std::string extent = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    // Both ids use the count before the push: the first picture gets drawing id 1 and relationship
    // rId3. Moving these lines below the push would shift the relationship by one against
    // document_relationships_xml.
    const std::string id = std::to_string(pictures_.size() + 1);
    const std::string relationship = "rId" + std::to_string(pictures_.size() + FIRST_PICTURE_RELATIONSHIP);
    pictures_.push_back(std::move(picture));
    // keepNext holds the picture on the same page as the paragraph after it, such as a caption.
    // The extent appears twice, for the frame and for the shape in it, and both must be the same.
    body_ += std::string("<w:p>") + (with_next ? "<w:pPr><w:keepNext/></w:pPr>" : "") +
             "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + extent +
             "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"" + id + "\" name=\"Resim " + id +
             "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
             "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
             "<pic:nvPicPr><pic:cNvPr id=\"" +
             id + "\" name=\"" + media_name(pictures_, pictures_.size() - 1) +
             "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + relationship +
             "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
             "<a:ext " +
             extent +
             "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
             "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    ends_with_table_ = false;
}

void Writer::add_table(const Table& table) {
    const std::size_t columns = table.column_widths_pt.size();
    // Rows shorter or longer than the column list are refused, because the cell loop below indexes
    // both by column.
    if (columns == 0 || std::any_of(table.rows.begin(), table.rows.end(),
                                    [&](const std::vector<TableCell>& row) { return row.size() != columns; }))
        throw std::invalid_argument("add_table: every row needs one cell per column");
    // Widths below 1 pt count as 1 pt, so the total is above zero before it is divided by. Two
    // columns of 300 pt make 12000 twips and a scale of 0.756, so each becomes 4536. Narrower
    // tables keep their size.
    double total = 0;
    for (double width : table.column_widths_pt)
        total += std::max(1.0, width) * TWIPS_PER_POINT;
    const double scale = total > TEXT_WIDTH_TWIPS ? TEXT_WIDTH_TWIPS / total : 1;
    std::vector<long> widths;
    for (double width : table.column_widths_pt)
        widths.push_back(std::max(1L, std::lround(std::max(1.0, width) * TWIPS_PER_POINT * scale)));
    // The table width is the sum of the rounded columns and not the rounded total, so that it
    // agrees exactly with the grid below.
    long sum = 0;
    for (long width : widths)
        sum += width;

    std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(sum) + "\" w:type=\"dxa\"/>";
    if (table.borders)
        xml += TABLE_BORDERS;
    // Fixed layout makes Word keep these widths instead of fitting the columns to their content.
    xml += "<w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (long width : widths)
        xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    xml += "</w:tblGrid>";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        xml += "<w:tr>";
        // Marks the first row to be repeated at the top of each page the table runs on to.
        if (r == 0 && table.header_row)
            xml += "<w:trPr><w:tblHeader/></w:trPr>";
        for (std::size_t c = 0; c < columns; ++c) {
            const TableCell& cell = table.rows[r][c];
            ParagraphFormat format;
            format.alignment = cell.alignment;
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(widths[c]) + "\" w:type=\"dxa\"/></w:tcPr>" +
                   paragraph_xml(cell.runs, format) + "</w:tc>";
        }
        xml += "</w:tr>";
    }
    // Built apart and appended in one step, so the body never holds half a table.
    body_ += xml + "</w:tbl>";
    ends_with_table_ = true;
}

// The size after the push is the list's number, counting from 1, which numbering_xml gives the
// same list as its numId. Paragraphs pass it back in their list format.
int Writer::add_list(ListFormat format, const std::string& marker, int start) {
    lists_.push_back({format, marker, start});
    return static_cast<int>(lists_.size());
}

// A second call replaces the first. Even an empty run list counts as set and produces a header
// part.
void Writer::set_header(const std::vector<Run>& runs, Alignment alignment) { header_ = Margin{runs, alignment}; }

void Writer::set_footer(const std::vector<Run>& runs, Alignment alignment) { footer_ = Margin{runs, alignment}; }

mu::Bytes Writer::package() const {
    // These flags steer the content types, the relationships, the section properties and the zip
    // entries below alike, so that a part is either in all the places that need it or in none.
    PackageParts parts;
    parts.numbering = !lists_.empty();
    parts.header = header_.has_value();
    parts.footer = footer_.has_value();
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        parts.picture_files.push_back(media_name(pictures_, i));
    std::vector<NumberingList> lists;
    for (const List& list : lists_)
        lists.push_back({list.format, list.marker, list.start});
    // A margin that was not set gives an empty string, which is never added to the archive because
    // its flag is false too.
    auto margin = [](bool header, const std::optional<Margin>& m) {
        return m ? margin_xml(header, paragraph_xml(m->runs, ParagraphFormat{Style::normal, m->alignment, 0, {}}))
                 : std::string();
    };
    // The parts must outlive zip_archive, which only points at them. A body that ends with a table
    // gets the paragraph Word always keeps after one.
    const std::string content_types = content_types_xml(parts);
    const std::string package_relationships = package_relationships_xml();
    const std::string core = core_properties_xml();
    const std::string app = app_properties_xml();
    // The trailing paragraph is added here and not to the body, so content can still be added
    // after a call to package() without an empty paragraph left in the middle.
    const std::string document = DOCUMENT_START + body_ + (ends_with_table_ ? "<w:p/>" : "") + document_end_xml(parts);
    const std::string document_relationships = document_relationships_xml(parts);
    const std::string styles = styles_xml();
    const std::string settings = settings_xml();
    const std::string numbering = parts.numbering ? numbering_xml(lists) : std::string();
    const std::string header = margin(true, header_);
    const std::string footer = margin(false, footer_);
    std::vector<ZipEntry> entries = {
        {"[Content_Types].xml", content_types},
        {"_rels/.rels", package_relationships},
        {"docProps/core.xml", core},
        {"docProps/app.xml", app},
        {"word/document.xml", document},
        {"word/_rels/document.xml.rels", document_relationships},
        {"word/styles.xml", styles},
        {"word/settings.xml", settings},
    };
    if (parts.numbering)
        entries.push_back({"word/numbering.xml", numbering});
    if (parts.header)
        entries.push_back({"word/header1.xml", header});
    if (parts.footer)
        entries.push_back({"word/footer1.xml", footer});
    // The picture entries point straight at the bytes held in pictures_, without a copy. File
    // names and pictures share one index, so both lists must stay in the order of adding.
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const mu::Bytes& data = pictures_[i].data;
        entries.push_back({"word/media/" + parts.picture_files[i],
                           std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), false});
    }
    return zip_archive(entries);
}

}  // namespace velumo::engine::docx
