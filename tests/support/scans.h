#pragma once
// Scanned pages for the text recognition tests, written object by object.

#include <string>

#include "mupdf/bytes.h"

namespace velumo::test {

// What a page of scans() shows.
enum class Scan {
    vector_drawing,  // a green square drawn with operators, no image and no text
    undecodable,     // a CCITT scan whose data MuPDF cannot decode (it pads it out in black)
    one_colour,      // an image that decodes cleanly to a single colour
};

// One 200 x 200 pt page for each kind given, in that order; each page's image (if any) fills it.
mu::Bytes scans(std::initializer_list<Scan> pages);

// A one-page PDF like the engine's text layer: the word KATMAN as invisible text (render mode 3).
mu::Bytes text_layer_pdf();

}  // namespace velumo::test
