#pragma once
// Objects of a damaged file that MuPDF's parser cannot read. Reading one yields null wherever the
// document is shown, but writing the file copies every object and stops at the first of them.

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// Makes every object that cannot be parsed null, as it already reads; returns how many there
// were. Throws mu::Error when memory runs out.
int null_unreadable_objects(pdf_document* doc);

}  // namespace velumo::mu
