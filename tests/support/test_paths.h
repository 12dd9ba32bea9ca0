#pragma once
// Where tests find the shared corpus and write their files.

#include <filesystem>
#include <string>

namespace velumo::test {

// ../shared beside the checkout: corpus/ and fixtures-tr/. Fails the test when it is missing.
std::filesystem::path shared_dir();
std::filesystem::path source_dir();
// A fresh empty folder for the running test, removed when the test program starts again.
std::filesystem::path scratch_dir();

}  // namespace velumo::test
