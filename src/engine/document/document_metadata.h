#pragma once
// Writing the document information dictionary (the record metadata_dict in document_info.h reads).

#include <optional>
#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// The editable entries; an entry left out keeps the document's value.
struct MetadataEdits {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<std::string> keywords;
};

// Lays the edits over metadata_dict(doc) and writes every entry but the format back as a PDF text
// string (plain when ASCII, else UTF-16BE with a byte-order mark); an empty value removes the
// entry. The information dictionary is made when the document has none. An entry whose text does
// not change is left as it is stored, so the dates come back byte for byte. The XMP packet, when
// the document has one, is brought in step (xmp_metadata.h). Throws mu::Error.
void update_metadata(mu::Document& doc, const MetadataEdits& edits);

}  // namespace velumo::engine
