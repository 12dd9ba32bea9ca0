#pragma once
// Small PDF files written byte by byte to attack a reader: each one once crashed or stopped the
// editor. They are made here rather than kept, so that their shape is readable.

#include <filesystem>
#include <string>
#include <vector>

namespace velumo::test {

struct HostileFile {
    std::string name;  // also the file name, with ".pdf"
    std::string bytes;
};

// A one-page file whose page tree claims 5,000,000 pages.
HostileFile lying_page_count();
// A one-page file with one chain of bookmarks nested `levels` deep.
HostileFile deep_outline(int levels);
// A square annotation whose appearance dictionary names itself for every state.
HostileFile self_referring_appearance();
// A three-page file cut off after 80 % of its bytes: no cross-reference table, no trailer.
HostileFile truncated_file();

// All four (the outline 60,000 levels deep).
std::vector<HostileFile> hostile_files();
// Writes the file into `dir` and returns its path.
std::filesystem::path write_hostile(const std::filesystem::path& dir, const HostileFile& file);

}  // namespace velumo::test
