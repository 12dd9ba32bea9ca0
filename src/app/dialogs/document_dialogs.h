#pragma once
// The dialogs of the whole-document tools: password settings and the document information.
// Each returns nothing when the user cancels.

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/operations/document_records.h"

class QWidget;

namespace velumo::app {

// "Parola". OK with an empty opening password shows "Açma parolası boş bırakılamaz." and gives
// nothing.
std::optional<PasswordSettings> ask_password_settings(QWidget* parent);

// "Belge bilgisi", prefilled from `current`: the document's metadata record as pairs of entry name
// ("title", "author", "subject", "keywords", ...) and UTF-8 text; entries not listed start empty.
std::optional<MetadataFields> ask_metadata(QWidget* parent,
                                           const std::vector<std::pair<std::string, std::string>>& current);

}  // namespace velumo::app
