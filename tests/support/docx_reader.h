#pragma once
// What python-docx (Debian's python3-docx) reads from a Word file: tests/support/docx_dump.py run
// as a separate process.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace velumo::test {

struct DocxRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    double size = 0;    // points; 0 when the run has no size of its own
    std::string color;  // "RRGGBB"; empty when the run has no colour of its own
    std::string rise;   // "superscript", "subscript" or empty
};

struct DocxParagraph {
    std::string style;
    std::string text;
    std::string alignment;                    // Word's name ("center", "right", "both"); empty for the left
    std::optional<std::pair<int, int>> list;  // (list id, level) of a list item
    std::vector<DocxRun> runs;
    bool page_break = false;
    long long picture_width = 0;  // EMU; 0 without a picture
};

struct DocxContents {
    bool opened = false;
    std::string error;
    std::vector<DocxParagraph> paragraphs;
    std::vector<std::vector<std::vector<std::string>>> tables;  // rows of cell texts
    std::vector<std::string> order;                             // "paragraph" or "table" for each element of the body
    std::vector<std::string> picture_types;                     // content types of the pictures' parts
    std::string header;  // page number fields as {PAGE}, the page count as {NUMPAGES}
    std::string footer;
};

DocxContents read_docx(const std::string& file);

// The paragraphs of one style, by text.
std::vector<std::string> texts_of_style(const DocxContents& docx, const std::string& style);

}  // namespace velumo::test
