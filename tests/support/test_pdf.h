#pragma once
// Small PDFs made inside a test. Page content is written as PDF operators; the font resource
// /F1 is Helvetica (WinAnsi), so content like "BT /F1 12 Tf 72 700 Td (Merhaba) Tj ET" works.

#include <string>
#include <vector>

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::test {

struct PageSpec {
    double width = 595;
    double height = 842;
    std::string content;
    int rotate = 0;
};

mu::Document make_document(const std::vector<PageSpec>& pages);
// A document of n empty A4 pages.
mu::Document blank_document(int pages);
// Serialised plainly and repeatably (no compression, no encryption, identifier kept).
mu::Bytes bytes_of(const mu::Document& doc);
// The page's text as MuPDF extracts it, white space at both ends removed.
std::string page_text(const mu::Document& doc, int index);
// page_text of every page.
std::vector<std::string> page_texts(const mu::Document& doc);

}  // namespace velumo::test
