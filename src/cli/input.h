#pragma once
// Opening a command's input document and writing its output, the same way the editor does:
// a protected file is opened with the password from VELUMO_PASSWORD or standard input
// (--password-stdin) and written back with the protection record the session builds.

#include <string>

#include "cli_args.h"
#include "core/session.h"

namespace velumo::cli {

// Opens FILE (positional 0) into a session. Throws Failure with a Turkish message.
void open_input(const Args& args, Session& session);

// The page that --page N names (counted from 1). Throws UsageError outside the document.
mu::PageHolder open_page(const Args& args, const mu::Document& doc);

// Writes the session's document with the save options to -o OUT, through a temporary file.
void write_output(const Args& args, const Session& session);

}  // namespace velumo::cli
