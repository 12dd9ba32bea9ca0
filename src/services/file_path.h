#pragma once
// File paths between Qt text and the standard library, without a trip through the locale.

#include <QString>

#include <filesystem>

namespace velumo::services {

inline std::filesystem::path to_path(const QString& text) { return std::filesystem::path(text.toStdU16String()); }
inline QString to_qstring(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

}  // namespace velumo::services
