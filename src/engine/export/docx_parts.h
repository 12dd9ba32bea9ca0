#pragma once
// The fixed parts of a Word package around its document part: content types, relationships,
// styles, settings and the document properties. Internal to the DOCX writer.

#include <string>
#include <vector>

namespace velumo::engine::docx {

// The document part's relationships: rId1 styles, rId2 settings, then one per picture.
inline constexpr int FIRST_PICTURE_RELATIONSHIP = 3;

std::string content_types_xml();
std::string package_relationships_xml();
// picture_files: the pictures' names under word/media, in relationship order.
std::string document_relationships_xml(const std::vector<std::string>& picture_files);
std::string styles_xml();
std::string settings_xml();
// Created and modified now, in UTC.
std::string core_properties_xml();
std::string app_properties_xml();

// The root element of the document part, with the namespaces its body uses.
extern const char* const DOCUMENT_START;
extern const char* const DOCUMENT_END;

}  // namespace velumo::engine::docx
