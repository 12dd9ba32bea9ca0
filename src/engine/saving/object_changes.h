#pragma once
// What one version of a document changed against another version of the same document, object
// by object: both keep the numbers their objects have in the file (a signed file and a copy of it
// written without renumbering, or two revisions of one file).

#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

struct ObjectChanges {
    std::vector<int> changed;  // in both, read differently
    std::vector<int> added;    // in `after` only
    std::vector<int> removed;  // in `before` only
};

// Objects compare as they read (same_value), streams by their dictionary without /Length and by
// their raw data. The file's own containers (object streams, cross-reference streams) are no
// objects of the document and are left out. Throws mu::Error.
ObjectChanges object_changes(const mu::Document& before, const mu::Document& after);

// Two values (of the same document or of two) that read the same: numbers by value (a real that is
// whole prints as an integer and reads back as one), dictionaries whatever their keys' order,
// references by number. Throws mu::Error.
bool same_value(pdf_obj* a, pdf_obj* b);

}  // namespace velumo::engine
