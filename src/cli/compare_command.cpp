// velumo-cli compare FILE OTHER [--diff-dir DIR]: the summary line, then the numbers (from 1) of
// the pages that look different, one a line. With --diff-dir, each such page's difference picture
// is written there as fark-001.png, fark-002.png, ... (FILE's page, differing pixels in red).

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "command.h"
#include "core/atomic_write.h"
#include "core/errors.h"
#include "engine/compare/compare.h"
#include "engine/images/images.h"
#include "input.h"
#include "operations/failures.h"

namespace velumo::cli {

namespace {

namespace fs = std::filesystem;

std::string picture_name(int page_index) {
    char name[32];
    std::snprintf(name, sizeof name, "fark-%03d.png", page_index + 1);
    return name;
}

void write_difference_pictures(const fs::path& folder, const mu::Document& a, const mu::Document& b,
                               const std::vector<int>& pages) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw Failure("Klasör oluşturulamadı: " + folder.string());
    for (int page : pages) {
        const engine::PagePixels picture = engine::diff_image(a, page, b, page);
        write_file_atomically(folder / picture_name(page),
                              engine::images::png_bytes(picture.samples, picture.width, picture.height, 3));
    }
}

int run(const Args& args) {
    const OpenedFile left = open_document(args, args.positional(0));
    const OpenedFile right = open_document(args, args.positional(1));
    const std::vector<int> pages =
        ops::failing_as("Karşılaştırma yapılamadı.", [&] { return engine::differing_pages(left.doc, right.doc); });
    std::cout << engine::compare_summary(left.doc.page_count(), right.doc.page_count(), pages.size()) << '\n';
    for (int page : pages)
        std::cout << page + 1 << '\n';
    std::cout.flush();
    if (const auto folder = args.value("diff-dir"))
        write_difference_pictures(*folder, left.doc, right.doc, pages);
    return 0;
}

}  // namespace

Command compare_command() { return {"compare", "compare FILE OTHER [--diff-dir DIR]", 2, {{"diff-dir"}, {}}, run}; }

}  // namespace velumo::cli
