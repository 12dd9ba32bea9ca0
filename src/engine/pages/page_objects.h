#pragma once
// The page objects of a document in page order, looked up in one pass. MuPDF forgets its page map
// whenever any object changes, and every lookup after that walks the page tree from its start, so
// an operation that changes pages one by one looks them all up first.

#include <vector>

#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// Every page object, kept (they stay valid while the page tree changes). Throws mu::Error.
std::vector<mu::ObjHolder> page_objects(const mu::Document& doc);

}  // namespace velumo::engine
