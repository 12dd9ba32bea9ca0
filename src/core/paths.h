#pragma once
// Where the program's resource files are. Every function returns a path whether or not the file
// exists; callers decide what a missing file means.
//
// The resource root is found in this order:
//   1. the environment variable VELUMO_ROOT, when set and not empty;
//   2. an installed program: <executable's folder>/../share/velumo-pro, when that folder exists;
//   3. a program run from its source tree: the nearest folder at or above the executable's
//      folder that holds both "src" and "assets" (build folders live inside the tree);
//   4. otherwise the executable's own folder.

#include <filesystem>
#include <functional>

namespace velumo::paths {

using Path = std::filesystem::path;

Path project_root();
Path ocr_home();      // assets/ocr: the OCR engine and its tessdata
Path source_dir();    // src
Path license_file();  // LISANS.txt
Path terms_file();    // KOSULLAR.txt
Path icon_file();     // assets/icon.png, else assets/icon-1024.png, else the path of icon.png
Path font_file();     // the program font, or a system fallback; see below

// The font rule on a given root and file test: assets/fonts/NotoSans-Regular.ttf, else the first
// existing system font of a fixed list (Arial on macOS and Windows, DejaVu Sans, Liberation Sans),
// else the path of the resource font anyway.
Path font_file(const Path& root, const std::function<bool(const Path&)>& exists);

}  // namespace velumo::paths
