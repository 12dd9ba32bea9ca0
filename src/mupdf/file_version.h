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
// The same for the version the catalog names: an update appended to a file raises the file's
// version there, its header staying as it was. Throws mu::Error.
void keep_catalog_version(pdf_document* doc);
// Raises the document's version to `version` (17 for 1.7, 20 for 2.0) when it is lower, in its
// catalog too, so that an update appended to the file says so. Throws mu::Error.
void raise_version(pdf_document* doc, int version);

}  // namespace velumo::mu
