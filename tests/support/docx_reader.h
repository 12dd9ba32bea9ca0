#pragma once
// What python-docx (Debian's python3-docx) reads from a Word file: tests/support/docx_dump.py run
// as a separate process.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

namespace velumo::test {

struct DocxRun {
    std::string text;
    bool bold = false;
    double size = 0;  // points; 0 when the run has no size of its own
};

struct DocxParagraph {
    std::string style;
    std::string text;
    std::vector<DocxRun> runs;
    bool page_break = false;
    long long picture_width = 0;  // EMU; 0 without a picture
};

struct DocxContents {
    bool opened = false;
    std::string error;
    std::vector<DocxParagraph> paragraphs;
    std::vector<std::string> picture_types;  // content types of the pictures' parts
};

DocxContents read_docx(const std::string& file);

// The paragraphs of one style, by text.
std::vector<std::string> texts_of_style(const DocxContents& docx, const std::string& style);

}  // namespace velumo::test
