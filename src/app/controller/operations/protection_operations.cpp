/*
 * Handles the session's password state and the document information. Setting or clearing
 * protection changes what the next save does and marks the session dirty directly, without going
 * through an Operation; metadata edits are returned as an Operation instead. The note and the
 * rights are read from the session on each call, so they follow the latest change.
 */
#include "protection_operations.h"

#include "engine/document/document_info.h"
#include "engine/document/document_metadata.h"
#include "engine/document/protection.h"
#include "operations/protection_operations.h"
#include "session/docstate.h"
#include "session/session.h"

namespace velumo::app {

// Returns false, with the session untouched, when the controller refuses because it is busy.
bool set_protection(DocumentController& controller, const PasswordSettings& settings) {
    if (controller.refuse_while_busy())
        return false;
    Session& session = controller.session();
    ops::set_protection(session, {settings.user_pw.toStdString(), settings.owner_pw.toStdString(), settings.allow_print,
                                  settings.allow_copy, settings.allow_edit});
    session.set_dirty(true);
    return true;
}

bool clear_protection(DocumentController& controller) {
    if (controller.refuse_while_busy())
        return false;
    Session& session = controller.session();
    // An empty optional means that saving applies no protection; the file on disk keeps its
    // password until then.
    session.set_protect(std::nullopt);
    session.set_dirty(true);
    return true;
}

bool is_protected(DocumentController& controller) { return controller.session().saves_encrypted(); }

// Compares the file as it was opened with what saving will do. Encrypted now and after saving
// gives the first text, only after saving the second, only now the third, and neither an empty
// string.
QString protection_note(DocumentController& controller) {
    const bool encrypted = controller.current().file_encrypted;
    if (controller.session().saves_encrypted())
        return encrypted ? "Parola korumalı." : "Kaydedilince parola korumalı olacak.";
    return encrypted ? "Kaydedilince parola kalkacak." : QString();
}

OwnerRights owner_rights(DocumentController& controller) {
    // Without a document the result is a default OwnerRights, and the session is not asked.
    if (!controller.has_document())
        return {};
    const engine::DocumentRights& r = controller.session().rights();
    // Filled by position, so this order must match the fields of OwnerRights.
    return {r.owner, r.change, r.fill, r.print, r.copy};
}

bool grant_owner(DocumentController& controller, const QString& typed) {
    return controller.session().grant_owner(typed.toStdString());
}

std::vector<std::pair<std::string, std::string>> metadata_record(DocumentController& controller) {
    return engine::metadata_dict(controller.session().doc());
}

Operation write_metadata(MetadataFields fields) {
    return [edits =
                engine::MetadataEdits{fields.title.toStdString(), fields.author.toStdString(),
                                      fields.subject.toStdString(), fields.keywords.toStdString()}](mu::Document& doc) {
        engine::update_metadata(doc, edits);
        return std::string();
    };
}

}  // namespace velumo::app
