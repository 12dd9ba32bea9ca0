#pragma once
// XMP metadata made smaller without losing what describes the document.

#include <optional>
#include <string>
#include <string_view>

namespace velumo::engine {

// The packet without what only the programs that made the file use: embedded thumbnails
// (xmp:Thumbnails), editing history and the parts and ancestors the file was put together from
// (xmpMM:History, Manifest, Ingredients, Pantry; photoshop:DocumentAncestors), swatches and plate
// names (xmpTPg:SwatchGroups, PlateNames). Everything else stays byte for byte as it was. Nothing
// when there is nothing to drop, or when the packet is not well-formed UTF-8 XML (it is then left
// alone).
std::optional<std::string> trimmed_xmp(std::string_view packet);

// Whether the packet says the document conforms to PDF/A, which forbids filters on metadata.
bool claims_pdfa(std::string_view packet);

}  // namespace velumo::engine
