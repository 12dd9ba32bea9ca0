#pragma once
// Read-only facts about a whole document: page sizes and document information.

#include <string>
#include <utility>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

struct PageGeometry {
    double width = 0;  // displayed size in points: rotation and crop box applied
    double height = 0;
    int rotation = 0;  // 0, 90, 180 or 270
};

std::vector<PageGeometry> page_geometry(const mu::Document& doc);
PageGeometry page_geometry(const mu::Document& doc, int page_index);

// The information entries in this order, each the document's text or empty: format, title,
// author, subject, keywords, creator, producer, creationDate, modDate.
std::vector<std::pair<std::string, std::string>> metadata_dict(const mu::Document& doc);

// MuPDF's description of the encryption ("None" when there is none).
std::string encryption_method(const mu::Document& doc);

}  // namespace velumo::engine
