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

struct OcrChoice {
    QString language;  // the engine's language code: "tur+eng", "tur" or "eng"
    bool only_empty = true;
};

}  // namespace velumo::app
