#pragma once
// The fixed parts of a Word package around its document part: content types, relationships,
// styles, numbering, settings, the page header and footer and the document properties. Internal
// to the DOCX writer.

#include <string>
#include <string_view>
#include <vector>

#include "docx_writer.h"

namespace velumo::engine::docx {

// The document part's relationships: rId1 styles, rId2 settings, then one per picture; the
// numbering, header and footer parts have names of their own.
inline constexpr int FIRST_PICTURE_RELATIONSHIP = 3;
inline constexpr const char* NUMBERING_RELATIONSHIP = "rIdNumbering";
inline constexpr const char* HEADER_RELATIONSHIP = "rIdHeader";
inline constexpr const char* FOOTER_RELATIONSHIP = "rIdFooter";

// Which optional parts a package has.
struct PackageParts {
    bool numbering = false;
    bool header = false;
    bool footer = false;
    std::vector<std::string> picture_files;  // the pictures' names under word/media, in relationship order
};

struct NumberingList {
    ListFormat format;
    std::string marker;
    int start;
};

// Text as XML character data: markup characters escaped, characters XML cannot carry left out.
std::string xml_escaped(std::string_view text);

std::string content_types_xml(const PackageParts& parts);
std::string package_relationships_xml();
std::string document_relationships_xml(const PackageParts& parts);
std::string styles_xml();
std::string settings_xml();
// One abstract numbering and one list instance per list, numbered from 1 in order.
std::string numbering_xml(const std::vector<NumberingList>& lists);
// The header or footer part holding one paragraph's XML.
std::string margin_xml(bool header, const std::string& paragraph);
// Created and modified now, in UTC.
std::string core_properties_xml();
std::string app_properties_xml();

// The root element of the document part, with the namespaces its body uses.
extern const char* const DOCUMENT_START;
// The section properties (A4, the header and footer when there are some) and the closing tags.
std::string document_end_xml(const PackageParts& parts);

}  // namespace velumo::engine::docx
