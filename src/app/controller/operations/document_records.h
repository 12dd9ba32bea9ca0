#pragma once
// What the whole-document tools ask the user for: the password settings, the document
// information and the text recognition choice.

#include <QString>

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

// What the document's owner allows (all of it for an unprotected document or its owner).
struct OwnerRights {
    bool owner = true;  // the password may be changed or removed
    bool change = true;
    bool fill = true;  // form fields may be filled
    bool print = true;
    bool copy = true;
    bool restricted() const { return !change || !fill; }
};

struct OcrChoice {
    QString language;  // the engine's language code: "tur+eng", "tur" or "eng"
    bool only_empty = true;
};

}  // namespace velumo::app
