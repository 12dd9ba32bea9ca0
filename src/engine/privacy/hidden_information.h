#pragma once
// What a reader of a document does not see but can find: metadata, scripts, attached files,
// hidden layers, comments, form data, hidden text, page thumbnails, other programs' private data
// and links to outside files. Each kind is counted, and removed on request.

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "mupdf/document.h"

namespace velumo::engine {

enum class HiddenKind {
    metadata,        // the document information and XMP metadata
    scripts,         // JavaScript and actions that run by themselves (/OpenAction, /AA)
    attachments,     // embedded files and file attachment annotations
    hidden_layers,   // optional content that is off, with what is drawn in it
    comments,        // comments and markup annotations
    form_data,       // the values of form fields
    hidden_text,     // invisible text outside text recognition layers, text under opaque fills, text outside the page
    thumbnails,      // embedded page thumbnails
    private_data,    // other programs' private data (/PieceInfo)
    external_links,  // links that open or go to other files
};

inline constexpr HiddenKind kHiddenKinds[] = {
    HiddenKind::metadata,     HiddenKind::scripts,       HiddenKind::attachments, HiddenKind::hidden_layers,
    HiddenKind::comments,     HiddenKind::form_data,     HiddenKind::hidden_text, HiddenKind::thumbnails,
    HiddenKind::private_data, HiddenKind::external_links};

// "Belge bilgileri ve XMP üst verisi", ...
std::string_view hidden_label(HiddenKind kind);
// The command-line names: "metadata", "javascript", "attachments", "layers", "comments", "forms",
// "hidden-text", "thumbnails", "private-data", "links".
std::string_view hidden_name(HiddenKind kind);
std::optional<HiddenKind> hidden_kind_named(std::string_view name);
// Comments and form data are what the user meant to send more often than not: kept unless asked.
bool removed_by_default(HiddenKind kind);

struct HiddenCount {
    HiddenKind kind;
    int count = 0;  // items of the kind (entries, annotations, layers, characters, ...)
};

// The kinds the document holds, with their counts, in the order of kHiddenKinds. Reads only.
// Throws mu::Error when MuPDF cannot read the document.
std::vector<HiddenCount> find_hidden(const mu::Document& doc);

// Removes every kind listed and returns what it removed. Throws mu::Error; run inside the
// session's mutate, so a failure changes nothing.
std::vector<HiddenCount> remove_hidden(mu::Document& doc, const std::set<HiddenKind>& kinds);

}  // namespace velumo::engine
