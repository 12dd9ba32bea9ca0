#pragma once
// Objects of a damaged file that MuPDF's parser cannot read. Reading one yields null wherever the
// document is shown, but writing the file copies every object and stops at the first of them; and
// the first reading of some can change the document (MuPDF rebuilding its cross-reference table,
// an object stream filling in objects before it breaks). So a file MuPDF rebuilt at open reads
// them there, and every document before its first full write.

#include <unordered_set>

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// Makes every object that cannot be parsed null (MuPDF frees it), as it already reads; an object
// that reads on a second try is kept. Returns their numbers. Throws mu::Error when memory runs out.
std::unordered_set<int> null_unreadable_objects(pdf_document* doc);

}  // namespace velumo::mu
