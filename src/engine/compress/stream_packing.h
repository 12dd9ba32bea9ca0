#pragma once
// Streams stored in as few bytes as deflate allows.

#include "mupdf/holders.h"

namespace velumo::engine {

// Deflates every stream stored without a filter, and deflates again at the best level every
// stream whose only filter is deflate, keeping whichever is smaller; what the streams decode to
// stays exactly as it was. Metadata stays unfiltered in a document that claims PDF/A. Object and
// cross-reference streams (written anew by every save), streams with other filters and streams
// that do not decode cleanly are left as they are. Throws mu::Error.
void pack_streams(pdf_document* doc);

}  // namespace velumo::engine
