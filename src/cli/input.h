#pragma once
// Opening a command's input document and writing its output, the same way the editor does:
// a protected file is opened with the password from VELUMO_PASSWORD or standard input
// (--password-stdin) and written back with its own encryption.

#include <string>
#include <utility>

#include "cli_args.h"
#include "session/session.h"

namespace velumo::cli {

// Where a protected FILE's password comes from: VELUMO_PASSWORD, or standard input with
// --password-stdin; or only VELUMO_PASSWORD, for a command that reads another secret from
// standard input.
enum class DocumentPassword { environment_or_stdin, environment };

struct OpenedFile {
    mu::Document doc;
    std::string password;  // empty when the file needs none
};
// Opens a PDF file, asking for the password as above when it needs one. Throws Failure with a
// Turkish message.
OpenedFile open_document(const Args& args, const std::string& path,
                         DocumentPassword source = DocumentPassword::environment_or_stdin);

// Opens FILE (positional 0) into a session. A protected FILE whose owner restricts what its users
// may do gets every right when VELUMO_OWNER_PASSWORD holds its owner password. Throws Failure with
// a Turkish message, also for an owner password that is not the document's.
void open_input(const Args& args, Session& session, DocumentPassword source = DocumentPassword::environment_or_stdin);

// Refuses, with a Turkish line that names VELUMO_OWNER_PASSWORD, what the owner's permissions do
// not allow: a change of this kind; printing; copying the text out; changing or removing the
// password.
void require_change(const Session& session, Change kind = Change::edit);
void require_printing(const Session& session);
void require_copying(const Session& session);
void require_owner(const Session& session);

// The index of the page that --page N names (counted from 1). Throws Failure outside the document,
// UsageError for coordinates far outside the page (check_on_page).
int checked_page(const Args& args, const mu::Document& doc);

// -o OUT with `extension` appended when it does not end so. OUT as given is checked first: a folder
// or a device named there is refused, not written beside. Throws Failure.
std::string output_with_extension(const Args& args, const std::string& extension);

// Writes the session's document with the save options to -o OUT, through a temporary file, and
// returns the bytes written. A signed FILE's signatures stay valid: the change is appended to it.
mu::Bytes write_output(const Args& args, const Session& session);

// For a change that cannot be appended to a signed FILE without leaving what it removes or moves
// inside the signed bytes (deleting or reordering pages, redaction, removing hidden data,
// shrinking, a new or no password): refused on such a FILE unless --break-signatures is given; OUT is then written
// whole and FILE's signatures do not hold in it. Throws Failure.
void allow_breaking_signatures(const Args& args, const Session& session);

// Whether an editing command's change keeps a signed FILE's signatures.
enum class Signatures { kept, broken };

// The editing commands: FILE is opened, op(document) runs as the session's one change, and the
// result is written to -o OUT with the session's save options. Returns the exit status.
template <class Op>
int edit_file(const Args& args, Op&& op, Change kind = Change::edit, Signatures signatures = Signatures::kept) {
    args.require("o");
    Session session;
    open_input(args, session);
    require_change(session, kind);
    if (signatures == Signatures::broken) {
        allow_breaking_signatures(args, session);
        session.mutate_breaking_signatures(std::forward<Op>(op));
    } else {
        session.mutate(std::forward<Op>(op), kind);
    }
    write_output(args, session);
    return 0;
}

// Writes a document the command made to -o OUT, unprotected.
int write_new_document(const Args& args, mu::Document doc);
// Writes a document made from the session's (extracted pages) to -o OUT as the session's own
// document would be saved, its protection included.
int write_new_document(const Args& args, mu::Document doc, const Session& source);

}  // namespace velumo::cli
