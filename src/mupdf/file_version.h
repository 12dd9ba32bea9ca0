#pragma once
// The version a file's header gives. MuPDF reads "%PDF-x.y" only at the very first byte; a file
// with anything before it (a mail gateway's line, a byte-order mark) is repaired and taken as PDF
// 1.7, so a PDF 2.0 file would be written back as 1.7. Readers accept the header within the first
// 1,024 bytes, and so does this.

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// Raises the document's version to the one its header names when MuPDF took a lower one; the
// version is what writing the document puts in its header. Throws mu::Error.
void keep_header_version(pdf_document* doc);

}  // namespace velumo::mu
