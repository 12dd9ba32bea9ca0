#include "test_paths.h"

#include <gtest/gtest.h>

namespace velumo::test {

std::filesystem::path shared_dir() {
    std::filesystem::path dir(VELUMO_SHARED_DIR);
    if (!std::filesystem::exists(dir / "corpus"))
        ADD_FAILURE() << "shared corpus not found at " << dir;
    return dir;
}

std::filesystem::path source_dir() { return VELUMO_SOURCE_DIR; }

std::filesystem::path scratch_dir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    for (char& c : name)
        if (c == '/')
            c = '_';
    // Inside the build tree, so that two checkouts (or two builds) testing at once never share it.
    auto dir = std::filesystem::path(VELUMO_SCRATCH_DIR) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace velumo::test
