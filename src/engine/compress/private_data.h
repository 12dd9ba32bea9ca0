#pragma once
// What a file carries that no reader shows: other programs' private data and page thumbnails.

#include "mupdf/holders.h"

namespace velumo::engine {

// Drops the page-piece dictionaries (/PieceInfo: an editing program's own copy of the document,
// Illustrator's for example) of the catalog, the pages and the form XObjects, the pages' embedded
// thumbnails (/Thumb), and what XMP metadata holds for its programs only (xmp_packets.h). What
// only these referred to is left for the save's garbage collection. Throws mu::Error.
void drop_private_data(pdf_document* doc);

}  // namespace velumo::engine
