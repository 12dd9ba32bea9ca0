/*
 * Sorts paths into PDF and image files by their lowered final extension, and appends an extension
 * to a name that lacks it. Only the path text is looked at; no file is opened.
 */
#include "file_kinds.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace velumo::engine {

namespace {

std::string lowered(std::string text) {
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass through unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string lowered_extension(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return lowered(name.substr(dot));
}

}  // namespace

bool is_pdf_path(const std::string& path) { return lowered_extension(path) == ".pdf"; }

bool is_image_path(const std::string& path) {
    static constexpr std::array<std::string_view, 8> kImageExtensions = {".bmp", ".gif", ".jpg",  ".jpeg",
                                                                         ".png", ".tif", ".tiff", ".webp"};
    std::string extension = lowered_extension(path);
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) != kImageExtensions.end();
}

std::string with_extension(const std::string& path, const std::string& extension) {
    // Compares the tail of the whole path: with ".png", "a.PNG" is returned as it is and "scan.v2"
    // becomes "scan.v2.png".
    return lowered(path).ends_with(lowered(extension)) ? path : path + extension;
}

}  // namespace velumo::engine
