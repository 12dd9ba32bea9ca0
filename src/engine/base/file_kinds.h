#pragma once
// Telling PDF and image files apart by the final extension of their name, and completing a name
// with the extension an export writes.

#include <string>

namespace velumo::engine {

// The extension is the last path component from its last dot on; a name whose last dot is its
// first character (".pdf") has none. Compared with ASCII-only case folding, so no locale can turn
// ".PDF" into something else.
bool is_pdf_path(const std::string& path);
// .bmp, .gif, .jpg, .jpeg, .png, .tif, .tiff, .webp
bool is_image_path(const std::string& path);
// The name with `extension` (".png") appended unless it already ends in it, in any letter case.
std::string with_extension(const std::string& path, const std::string& extension);

}  // namespace velumo::engine
