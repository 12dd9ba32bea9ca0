#pragma once
// What reaches the program from outside (command-line arguments, the desktop's open requests,
// velumo: addresses) turned into something to open: a local path, or an http, https or file
// address to fetch into the staging folder first.

#include <QString>

namespace velumo::services {

// The target a value names; empty when there is nothing to open. A value that does not begin with
// "velumo:" is returned trimmed and otherwise unchanged. In a velumo: address the query keys
// `url`, then `path`, win over the address's own path ("/open/" and one of two leading slashes
// dropped).
QString parse_open_target(const QString& value);

// True for targets that are fetched before they are opened: http://, https:// and file://.
bool is_fetched_target(const QString& target);

// Percent-decoded as UTF-8; with `plus_is_space`, "+" reads as a space (query values).
QString percent_decoded(const QString& text, bool plus_is_space = false);

}  // namespace velumo::services
