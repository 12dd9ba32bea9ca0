// Writes the crafted files of the tests (support/hostile_files.h) into a folder, for sweep.py.
// Usage: velumo_crafted_files DIR

#include <filesystem>
#include <iostream>

#include "support/hostile_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velumo_crafted_files DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Succeeds when the folder already exists, so a second run can use the same one.
    std::filesystem::create_directories(dir);
    auto files = velumo::test::hostile_files();
    // These come on top of the hostile_files() set. 2'147'483'647 is the largest 32-bit signed
    // integer, so adding 1 to that page count would overflow an int.
    for (const auto& extra : {velumo::test::lying_page_count(2'147'483'647), velumo::test::deep_outline(2'000),
                              velumo::test::bookmark_loop(), velumo::test::field_parent_loop(),
                              velumo::test::huge_image_page(), velumo::test::huge_image(), velumo::test::damaged_png()})
        files.push_back(extra);
    // Standard output carries only the written paths, one a line.
    for (const auto& file : files)
        std::cout << velumo::test::write_hostile(dir, file).string() << "\n";
    return 0;
}
