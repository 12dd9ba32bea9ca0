#pragma once
// Small PDF files written byte by byte to attack a reader: each one once crashed or stopped the
// editor. They are made here rather than kept, so that their shape is readable.

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace velumo::test {

struct HostileFile {
    std::string name;  // also the file name, with the extension
    std::string bytes;
    std::string extension = ".pdf";
};

// Tests name a file by its name.
inline void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name; }

// A one-page file whose page tree claims `claimed` pages.
HostileFile lying_page_count(long long claimed = 5'000'000);
// A one-page file with one chain of bookmarks nested `levels` deep.
HostileFile deep_outline(int levels);
// A square annotation whose appearance dictionary names itself for every state.
HostileFile self_referring_appearance();
// A three-page file cut off after 80 % of its bytes: no cross-reference table, no trailer.
HostileFile truncated_file();
// Twenty pages, each with the text "Sayfa N", pages 11-15 below an inner node of the page tree
// whose header has one changed byte ("13 0 obj" reads "13 0 \xa9bj"): MuPDF rebuilds the whole
// cross-reference table when it reads that node, and its search for objects cannot find it.
HostileFile damaged_object_header();
// Two pages and a bookmark (to page 2) that is its own first child and its own successor.
HostileFile bookmark_loop();
// Two pages and a text field on page 1 that is its own parent.
HostileFile field_parent_loop();

// A PNG file of width × height gray pixels of which only the header and a few rows exist: a
// reader that decodes it before checking its size asks for width × height bytes.
HostileFile huge_image(int width = 40'000, int height = 40'000);

// A page drawing an image that claims 20,000 × 20,000 gray pixels, of which the file holds four
// rows: changing its pixels under a redaction would decode 400 million.
HostileFile huge_image_page();
// A 4 × 4 gray PNG file whose header chunk has a wrong checksum: libvips warns, then fails.
HostileFile damaged_png();

// The stack the hostile files are read with: against it, an outline 7,500 levels deep nests as
// deep for each kilobyte as 60,000 levels do against the usual 8 MB, in a file an eighth the size.
inline constexpr std::size_t kHostileStackBytes = 1024 * 1024;
// The first five PDF files above (the outline 7,500 levels deep, for kHostileStackBytes).
std::vector<HostileFile> hostile_files();
// Writes the file into `dir` and returns its path.
std::filesystem::path write_hostile(const std::filesystem::path& dir, const HostileFile& file);

}  // namespace velumo::test
