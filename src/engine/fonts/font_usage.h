#pragma once
// Which glyphs of which embedded font programs a document draws: the ground for cutting fonts
// down to the glyphs in use. Read from the content of every page, from the form XObjects,
// patterns and soft masks it draws (at any depth) and from every appearance stream of every
// annotation and form field, in all their states.

#include <functional>
#include <map>
#include <vector>

#include "mupdf/holders.h"

namespace velumo::engine {

// One embedded font program and what is drawn with it.
struct FontFileUse {
    mu::ObjHolder file;  // the /FontFile2 or /FontFile3 stream
    bool cff = false;    // CIDFontType0C data rather than TrueType
    bool symbolic = false;
    // The Type0 fonts that name it; their CIDFonts are found through /DescendantFonts.
    std::vector<mu::ObjHolder> fonts;
    std::vector<int> gids;  // sorted, each once
    std::vector<int> cids;  // sorted, each once
};

// Whether a font (the Type0 font of a composite one) counts; called once for each font dictionary.
using FontFilter = std::function<bool(pdf_obj* font)>;

// The TrueType and CFF programs embedded in the CIDFonts of the Type0 fonts the filter takes that
// the document draws text with, by the object number of the font file. Fonts drawn with nothing are not listed. Throws
// mu::Error, and Failure when the analysis could not finish (nothing should be cut then).
std::map<int, FontFileUse> font_usage(pdf_document* doc, const FontFilter& wanted);

}  // namespace velumo::engine
