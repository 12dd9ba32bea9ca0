#pragma once
// Documents made by the program: an empty A4 document, one page per image, selected pages of
// another document. The caller owns the returned document.

#include <string>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

// One empty portrait A4 page (595 × 842 pt); Title "Adsız", Creator and Producer "Velumo Pro".
// Throws mu::Error.
mu::Document new_blank_document();

// One A4 page per image, in order: landscape (842 × 595 pt) for an image wider than high, else
// portrait; the image scaled to fit inside a 24 pt margin, centred. Images of zero width or height
// are skipped. Title "Resimlerden PDF". Throws Failure with the image library's message for a file
// that cannot be read, and "Seçilen resimler okunamadı." when no page was made.
mu::Document pages_from_images(const std::vector<std::string>& paths);

// A new document with the listed pages of doc in the listed order, each with its content,
// resources and annotations (form fields and the outline entries and links that lead to kept pages
// come along); an index listed twice gives two independent copies. doc is not changed. Throws
// Failure for an index outside doc or an empty list, and mu::Error.
mu::Document extract_pages(const mu::Document& doc, const std::vector<int>& indexes);

}  // namespace velumo::engine
