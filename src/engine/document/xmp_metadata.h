#pragma once
// The XMP packet (the catalog's /Metadata stream) kept in step with the information dictionary.
// Readers that prefer XMP show its title and author, and a PDF/A file whose two records disagree
// is no longer PDF/A; so when the information changes, the packet's matching entries change too.

#include <map>
#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// Information entries that have an XMP counterpart, by the information key (Title, Author, Subject,
// Keywords, Creator, Producer, ModDate): a value sets the counterpart, an empty one removes it, and
// a key left out leaves it as it is (a PDF 2.0 file may keep its metadata in XMP alone).
using InfoValues = std::map<std::string, std::string>;

// Rewrites the document's XMP packet so that dc:title, dc:creator, dc:description, pdf:Keywords,
// xmp:CreatorTool, pdf:Producer and xmp:ModifyDate say what `info` says; xmp:MetadataDate becomes
// now. Everything else in the packet stays, its
// padding and the entries of other schemas (PDF/A identification, rights...) included. A document
// without XMP gets none, and a packet that is not well-formed XML is left alone. Throws mu::Error.
void update_xmp(mu::Document& doc, const InfoValues& info);

// The packet rewritten as update_xmp does, with `now` as the metadata date (an XMP date such as
// "2025-03-01T10:00:00+03:00"); the packet unchanged when it is not well-formed.
std::string updated_xmp(const std::string& packet, const InfoValues& info, const std::string& now);

}  // namespace velumo::engine
