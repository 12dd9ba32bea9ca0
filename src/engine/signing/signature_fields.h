#pragma once
// The signatures a document holds: its signature fields with a value, found in the form's field
// tree.

#include <string>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

struct SignatureField {
    std::string name;  // the field's full name ("Parent.Child"), UTF-8
    pdf_obj* value;    // its signature dictionary, borrowed from the document
};

// In the order of the field tree, walked without recursion, each field once (a tree that refers
// back to itself is no deeper for that). Throws mu::Error.
std::vector<SignatureField> signed_fields(const mu::Document& doc);
// True when the document holds at least one signature. Throws mu::Error.
bool has_signatures(const mu::Document& doc);

}  // namespace velumo::engine
