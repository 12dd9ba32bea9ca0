#pragma once
// Where an annotation or form field an operation made sits: its page and its place in the page's
// /Annots, which saving keeps. Saving renumbers objects, so the object number the open document
// gave it would not find it in the written file (a signed file's changes are appended with their
// numbers, but a file without signatures is written anew).

#include <string>

#include "mupdf/bytes.h"

namespace velumo::ops {

struct ObjectPlace {
    int page = 0;
    int position = 0;
};

// The object number at that place in the written file, opened with `password` when it needs one.
int object_number_in(const mu::Bytes& written, const std::string& password, const ObjectPlace& place);

}  // namespace velumo::ops
