#pragma once
// The dialogs of the whole-document tools: password settings and the document information.
// Each returns nothing when the user cancels.

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace velumo::app {

struct PasswordSettings {
    QString user_pw;   // as typed, never empty
    QString owner_pw;  // as typed; the opening password when the field was left empty
    bool allow_print = true;
    bool allow_copy = true;
    bool allow_edit = false;
};

struct MetadataFields {
    QString title;  // each exactly as typed
    QString author;
    QString subject;
    QString keywords;
};

// "Parola". OK with an empty opening password shows "Açma parolası boş bırakılamaz." and gives
// nothing.
std::optional<PasswordSettings> ask_password_settings(QWidget* parent);

// "Belge bilgisi", prefilled from `current`: the document's metadata record as pairs of entry name
// ("title", "author", "subject", "keywords", ...) and UTF-8 text; entries not listed start empty.
std::optional<MetadataFields> ask_metadata(QWidget* parent,
                                           const std::vector<std::pair<std::string, std::string>>& current);

}  // namespace velumo::app
