#pragma once
// The staging folder, the user's own: "VelumoPro-posta" in $XDG_RUNTIME_DIR when that is the
// user's private folder, else "VelumoPro-posta-<user id>" in the system's temporary folder. Only
// the user may enter it, so nobody else can read, replace or link a copy before the mail program
// picks it up. Documents handed to the mail program and files fetched from addresses are written
// there, readable by the user alone; the program never removes them, and a file of the same name
// is replaced.

#include <QString>

#include <filesystem>

#include "mupdf/bytes.h"

namespace velumo::services {

// Created (0700) when needed; one found there must be a folder of the user's own, not a link,
// and is closed to others. Throws Failure when it cannot be made or is someone else's.
std::filesystem::path staging_dir();

// A name that stays inside a folder: every character but Unicode letters and digits, ".", "_",
// "-" and space becomes "_"; surrounding spaces go; empty becomes "belge.pdf"; ".pdf" is appended
// unless the name ends in it (any letter case). The result is always a plain name of a file in
// the folder: it holds no separator and never names the folder itself or its parent.
QString clean_file_name(const QString& name);

// Where a file of that name goes: the cleaned name in the staging folder (made when needed).
std::filesystem::path staged_path(const QString& name);

// Writes the bytes under the cleaned name, replacing a file there whole. Returns the path.
// Throws Failure when the file cannot be written.
std::filesystem::path stage_pdf(const mu::Bytes& data, const QString& name = QStringLiteral("belge.pdf"));

}  // namespace velumo::services
