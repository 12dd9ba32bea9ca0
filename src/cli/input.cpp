/*
 * Takes a command from its FILE argument to its written OUT. open_input opens and unlocks the
 * file, hands it to the session and raises the rights if an owner password is set; the require_
 * functions then read those rights, so they come after it and before the change. write_output and
 * write_new_document turn the result into bytes first and write them afterwards. Refusals are
 * thrown as Failure, which main reports with status 1.
 */
#include "input.h"

#include <cstdlib>
#include <iostream>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "engine/base/file_kinds.h"
#include "engine/document/protection.h"
#include "engine/signing/signature_texts.h"
#include "engine/text/text_extraction.h"
#include "operations/failures.h"
#include "page_coordinates.h"
#include "session/saving.h"

namespace velumo::cli {

namespace {

// Standard input wins over the environment when --password-stdin is given. An empty line, or no
// input at all, gives an empty password, which open_document then tries like any other.
std::string password_for(const Args& args, DocumentPassword source) {
    const bool from_stdin = source == DocumentPassword::environment_or_stdin;
    if (from_stdin && args.has("password-stdin")) {
        std::string line;
        std::getline(std::cin, line);
        // getline removes only the line feed, so input ending in CR LF would leave "abc\r" and the
        // password would not match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    if (const char* env = std::getenv("VELUMO_PASSWORD"))
        return env;
    throw Failure(
        from_stdin
            ? "Belge parola korumalı: parolayı VELUMO_PASSWORD ortam değişkeniyle ya da --password-stdin ile verin."
            : "Belge parola korumalı: belgenin parolasını VELUMO_PASSWORD ortam değişkeniyle verin.");
}

}  // namespace

// The password stays empty unless the file asked for one; open_input passes it on to the session
// with the document.
OpenedFile open_document(const Args& args, const std::string& path, DocumentPassword source) {
    return ops::opening(path, [&] {
        OpenedFile file{mu::Document::open_file(path), {}};
        if (file.doc.needs_password()) {
            file.password = password_for(args, source);
            if (!engine::unlock(file.doc, file.password))
                throw Failure("Parola yanlış.");
        }
        return file;
    });
}

void open_input(const Args& args, Session& session, DocumentPassword source) {
    const std::string& path = args.positional(0);
    OpenedFile file = open_document(args, path, source);
    session.adopt(std::move(file.doc), path, file.password);
    // An empty variable counts as unset. A wrong owner password is an error even if the command
    // would need no extra right.
    const char* owner = std::getenv("VELUMO_OWNER_PASSWORD");
    if (owner && *owner && !session.grant_owner(owner))
        throw Failure("Sahip parolası yanlış.");
}

namespace {
const char* const kOwnerHint = ": sahip parolasını VELUMO_OWNER_PASSWORD ortam değişkeniyle verin.";
}

void require_change(const Session& session, Change kind) {
    if (!session.allows(kind))
        throw Failure(std::string("Belge sahibinin izinleri değişikliği kısıtlıyor") + kOwnerHint);
}

void require_printing(const Session& session) {
    if (!session.rights().print)
        throw Failure(std::string("Belge sahibinin izinleri yazdırmayı kısıtlıyor") + kOwnerHint);
}

void require_copying(const Session& session) {
    if (!session.rights().copy)
        throw Failure(std::string("Belge sahibinin izinleri metin kopyalamayı kısıtlıyor") + kOwnerHint);
}

void require_owner(const Session& session) {
    if (!session.rights().owner)
        throw Failure(std::string("Parolayı değiştirmek için belgenin sahip parolası gerekir") + kOwnerHint);
}

// The index is settled first, because page_bounds needs a page that exists.
int checked_page(const Args& args, const mu::Document& doc) {
    const int index = args.page_index(doc.page_count());
    check_on_page(args, engine::page_bounds(doc, index));
    return index;
}

// -o is looked up only after the document has been saved to bytes, so edit_file requires it at its
// start, before any work is done. A failure while saving leaves OUT untouched.
mu::Bytes write_output(const Args& args, const Session& session) {
    mu::Bytes bytes = saved_bytes(session);
    write_file_atomically(args.require("o"), bytes);
    return bytes;
}

// An unsigned file passes with or without the flag. edit_file calls this before the change runs.
void allow_breaking_signatures(const Args& args, const Session& session) {
    if (session.signed_file() && !args.has("break-signatures"))
        throw Failure(std::string(engine::BREAKS_SIGNATURES) + " Devam etmek için --break-signatures verin.");
}

// The fresh Session has adopted no document, so it has no protection to pass on.
int write_new_document(const Args& args, mu::Document doc) {
    return write_new_document(args, std::move(doc), Session());
}

int write_new_document(const Args& args, mu::Document doc, const Session& source) {
    write_file_atomically(args.require("o"), saved_bytes(std::move(doc), source));
    return 0;
}

std::string output_with_extension(const Args& args, const std::string& extension) {
    const std::string given = args.require("o");
    check_write_target(given);
    return engine::with_extension(given, extension);
}

}  // namespace velumo::cli
