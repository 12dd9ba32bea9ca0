#pragma once
// What a file carries that no reader shows: other programs' private data and page thumbnails.

#include "mupdf/document.h"

namespace velumo::engine {

// Drops other programs' private data (/PieceInfo: an editing program's own copy of the document,
// Illustrator's for example), the pages' embedded thumbnails (/Thumb), and what XMP metadata
// holds for its programs only (xmp_packets.h). What only these referred to is left for the save's
// garbage collection. Throws mu::Error.
void drop_private_data(mu::Document& doc);

}  // namespace velumo::engine
