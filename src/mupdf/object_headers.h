#pragma once
// Objects whose header ("12 0 obj") is not what the cross-reference table says. Reading one makes
// MuPDF rebuild the whole table from the objects it can find, long after the document was shown:
// that search misses the damaged object itself (a page tree node loses every page below it) and
// can miss more. A file that opened without such a rebuild is checked here instead, header by
// header, which costs a fraction of reading every object.

#include <unordered_set>

extern "C" {
typedef struct pdf_document pdf_document;
}

namespace velumo::mu {

// Every object whose header would make MuPDF rebuild the table is taken care of before anything
// reads it: one whose number and generation are right and whose body parses behind a damaged
// keyword is read from there, as MuPDF would have read it; any other is made null. Returns the
// numbers of the objects made null. Throws mu::Error when memory runs out.
std::unordered_set<int> mend_object_headers(pdf_document* doc);

}  // namespace velumo::mu
