#pragma once
// Read-only facts about a whole document: page sizes, document information, the flat outline.

#include <string>
#include <utility>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

struct PageGeometry {
    double width = 0;   // displayed size in points: rotation and crop box applied
    double height = 0;
    int rotation = 0;   // 0, 90, 180 or 270
};

// One entry of the flat table of contents: level from 1, page number from 1 (-1 without target).
struct OutlineEntry {
    int level = 1;
    std::string title;
    int page = -1;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

std::vector<PageGeometry> page_geometry(const mu::Document& doc);

// The information entries in this order, each the document's text or empty: format, title,
// author, subject, keywords, creator, producer, creationDate, modDate.
std::vector<std::pair<std::string, std::string>> metadata_dict(const mu::Document& doc);

// MuPDF's description of the encryption ("None" when there is none).
std::string encryption_method(const mu::Document& doc);

std::vector<OutlineEntry> read_outline(const mu::Document& doc);

}  // namespace velumo::engine
