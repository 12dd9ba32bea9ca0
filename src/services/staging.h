#pragma once
// The staging folder: "VelumoPro-posta" in the system's temporary folder. Documents handed to the
// mail program and files fetched from addresses are written there; the program never removes
// them, and a file of the same name is replaced.

#include <QString>

#include <filesystem>

#include "mupdf/bytes.h"

namespace velumo::services {

// Created with missing parents when needed. Throws Failure when it cannot be made.
std::filesystem::path staging_dir();

// A name that stays inside a folder: every character but Unicode letters and digits, ".", "_",
// "-" and space becomes "_"; surrounding spaces go; empty becomes "belge.pdf"; ".pdf" is appended
// unless the name ends in it (any letter case). The result is always a plain name of a file in
// the folder: it holds no separator and never names the folder itself or its parent.
QString clean_file_name(const QString& name);

// Writes the bytes under the cleaned name, replacing a file there whole. Returns the path.
// Throws Failure when the file cannot be written.
std::filesystem::path stage_pdf(const mu::Bytes& data, const QString& name = QStringLiteral("belge.pdf"));

}  // namespace velumo::services
