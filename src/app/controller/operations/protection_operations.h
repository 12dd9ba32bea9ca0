#pragma once
// The document as a whole: the password saving applies, and the document information.

#include <string>
#include <utility>
#include <vector>

#include "controller/document_controller.h"
#include "controller/operations/document_records.h"

namespace velumo::app {

// The current tab's document is saved with AES-256 and these passwords and permissions from now
// on; it is marked changed. A property of the tab, not a change of the document: no undo step.
void set_protection(DocumentController& controller, const PasswordSettings& settings);
// The next save writes the current tab's document without a password; it is marked changed.
void clear_protection(DocumentController& controller);

// The side panel's word on the current tab's password: "Parola korumalı.", "Kaydedilince parola
// korumalı olacak.", "Kaydedilince parola kalkacak.", or nothing for a document without one.
QString protection_note(DocumentController& controller);
// What the owner allows for the current tab's document.
OwnerRights owner_rights(DocumentController& controller);
// The owner password typed for the current tab's document: true when it is the owner's, which
// gives every right from now on.
bool grant_owner(DocumentController& controller, const QString& typed);

// The document information of the current tab's document: format, title, author, subject,
// keywords, creator, producer, creationDate, modDate (UTF-8, empty when missing).
std::vector<std::pair<std::string, std::string>> metadata_record(DocumentController& controller);
// Writes the four fields over the document information; an empty field removes its entry.
Operation write_metadata(MetadataFields fields);

}  // namespace velumo::app
