#pragma once
// The picture of a page that the recognition engine reads, and whether it can be trusted.

#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

struct PageScan {
    mu::PixmapHolder picture;  // the page as displayed, without alpha; grey when every pixel is neutral
    // The page shows images and the picture cannot be what it looks like: it is a single colour,
    // or rendering it warned and one of its images does not decode cleanly. Such a page is not
    // recognised: it stays as it was.
    bool unreadable = false;
};

// Renders the page at `dpi` dots per inch, annotations drawn. Throws mu::Error.
PageScan scan_page(const mu::Document& doc, int index, int dpi);

}  // namespace velumo::engine
