/*
 * Turns a document into plain text in two passes: the pages are first read into stories without
 * pictures, then written out from blocks built over the whole document, since the look and the
 * blocks depend on all pages together. Header and footer rows are lifted out before the blocks are
 * made and put back around their page's text. The file export only changes line ends and writes
 * the result.
 */
#include "export_text.h"

#include "core/atomic_write.h"
#include "detail/export_story.h"

namespace velumo::engine {

namespace {

std::string row_line(const std::vector<ExportParagraph>& parts, char between) {
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i)
        line += (i > 0 ? std::string(1, between) : std::string()) + parts[i].text;
    return line;
}

// A line with nothing readable adds nothing, so a page without a header gets no blank line in its
// place.
void append_line(std::string& text, const std::string& line) {
    const std::string shown = _readable(line);
    if (!shown.empty())
        text += shown + "\n";
}

}  // namespace

std::string document_text(const mu::Document& doc) {
    std::vector<PageStory> pages;
    for (int i = 0; i < doc.page_count(); ++i) {
        mu::PageHolder page = doc.load_page(i);
        pages.push_back(_page_story(page.get(), false));
    }
    // Must run before the edge rows are moved out, while the stories are still whole.
    const DocumentLook look = _document_look(pages);
    std::vector<std::pair<std::vector<ExportParagraph>, std::vector<ExportParagraph>>> edges;
    for (PageStory& page : pages)
        edges.emplace_back(std::move(page.top), std::move(page.bottom));
    const std::vector<StoryBlock> blocks = _document_blocks(pages, look, false);

    std::string text;
    // Runs on across pages and is not reset, so the blocks have to come in page order; a page
    // without blocks leaves it where it is.
    std::size_t next = 0;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        text += "--- Sayfa " + std::to_string(i + 1) + " ---\n";
        append_line(text, row_line(edges[static_cast<std::size_t>(i)].first, ' '));
        for (; next < blocks.size() && blocks[next].page == i; ++next) {
            if (const auto* p = std::get_if<ExportParagraph>(&blocks[next].content)) {
                append_line(text, p->text);
            } else if (const auto* table = std::get_if<ExportTable>(&blocks[next].content)) {
                for (const auto& row : table->rows)
                    append_line(text, row_line(row, '\t'));
            }
        }
        append_line(text, row_line(edges[static_cast<std::size_t>(i)].second, ' '));
        text += "\n";
    }
    return text;
}

void export_text(const mu::Document& doc, const std::filesystem::path& file) {
    const std::string text = document_text(doc);
    mu::Bytes bytes;
    bytes.reserve(text.size());
    for (char c : text) {
#ifdef _WIN32
        // The text holds bare "\n" until here, and the bytes are written as they stand.
        if (c == '\n')
            bytes.push_back('\r');
#endif
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    write_file_atomically(file, bytes);
}

}  // namespace velumo::engine
