/*
 * Works out where the resource files lie, starting from the executable's folder unless the
 * environment names a root. The functions without arguments call project_root() anew, so a change
 * in the environment or on disk shows in the next call. The icon and font lookups also test
 * candidates and fall back to the preferred name.
 */
#include "paths.h"

#include <QCoreApplication>

#include <cstdlib>
#include <system_error>

namespace velumo::paths {

namespace {

bool file_exists(const Path& p) {
    std::error_code ec;
    // The error_code form answers false instead of throwing when the path cannot be examined.
    return std::filesystem::exists(p, ec);
}

Path executable_dir() {
    // Qt needs its application object to know this folder. Without one the /proc link is read, and
    // if that fails the current folder stands in.
    if (QCoreApplication::instance())
        return Path(QCoreApplication::applicationDirPath().toStdString());
    std::error_code ec;
    Path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace

Path project_root() {
    if (const char* env = std::getenv("VELUMO_ROOT"); env && *env)
        return Path(env);
    const Path exe_dir = executable_dir();
    if (Path installed = exe_dir.parent_path() / "share" / "velumo-pro"; file_exists(installed))
        return installed;
    for (Path dir = exe_dir; !dir.empty(); dir = dir.parent_path()) {
        if (file_exists(dir / "src") && file_exists(dir / "assets"))
            return dir;
        // The root folder is its own parent, so without this stop the loop would never end.
        if (dir == dir.root_path())
            break;
    }
    return exe_dir;
}

Path ocr_home() { return project_root() / "assets" / "ocr"; }
Path source_dir() { return project_root() / "src"; }
Path license_file() { return project_root() / "LISANS.txt"; }
Path terms_file() { return project_root() / "KOSULLAR.txt"; }

Path icon_file() {
    const Path assets = project_root() / "assets";
    if (file_exists(assets / "icon.png"))
        return assets / "icon.png";
    if (file_exists(assets / "icon-1024.png"))
        return assets / "icon-1024.png";
    return assets / "icon.png";
}

Path font_file(const Path& root, const std::function<bool(const Path&)>& exists) {
    const Path own = root / "assets" / "fonts" / "NotoSans-Regular.ttf";
    if (exists(own))
        return own;
    for (const char* system : {"/System/Library/Fonts/Supplemental/Arial.ttf", "/Library/Fonts/Arial.ttf",
                               "C:/Windows/Fonts/arial.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        if (exists(Path(system)))
            return Path(system);
    }
    return own;
}

Path font_file() { return font_file(project_root(), file_exists); }

}  // namespace velumo::paths
