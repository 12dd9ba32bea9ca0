#pragma once
// The benchmarks' long document: A4 pages of one line each ("Sayfa N"), with one level-1 bookmark
// per page when asked, written once into the temporary folder.

#include <filesystem>

namespace velumo::bench {

std::filesystem::path one_line_pages(int pages, bool bookmarks);

}  // namespace velumo::bench
