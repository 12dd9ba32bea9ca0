#include "export_docx.h"

#include <algorithm>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "detail/export_story.h"
#include "docx_writer.h"

namespace velumo::engine {

namespace {

constexpr double POINTS_PER_INCH = 72;
constexpr double MIN_PICTURE_INCHES = 0.4;
constexpr double MAX_PICTURE_INCHES = 6.3;
constexpr double MIN_TEXT_SIZE = 8;
constexpr double MAX_TEXT_SIZE = 72;

void add_page(docx::Writer& writer, pdf_page* page) {
    std::vector<StoryEvent> story = _page_story(page);
    if (story.empty()) {
        writer.add_paragraph(EMPTY_PAGE_TEXT);
        return;
    }
    for (StoryEvent& event : story) {
        if (auto* image = std::get_if<StoryImage>(&event.content)) {
            const double inches = std::clamp(image->width / POINTS_PER_INCH, MIN_PICTURE_INCHES, MAX_PICTURE_INCHES);
            writer.add_picture(std::move(image->picture), inches);
        } else {
            const auto& paragraph = std::get<ExportParagraph>(event.content);
            std::optional<double> size;
            if (paragraph.size > 0)
                size = std::clamp(paragraph.size, MIN_TEXT_SIZE, MAX_TEXT_SIZE);
            writer.add_paragraph(paragraph.text, paragraph.bold, size);
        }
    }
}

}  // namespace

void export_docx(const mu::Document& doc, const std::filesystem::path& file, const ExportProgress& progress) {
    docx::Writer writer;
    const int total = doc.page_count();
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            throw Cancelled();
        if (i > 0)
            writer.add_page_break();
        writer.add_heading_2("Sayfa " + std::to_string(i + 1));
        mu::PageHolder page = doc.load_page(i);
        add_page(writer, page.get());
    }
    if (progress && !progress(total, total))
        throw Cancelled();
    write_file_atomically(file, writer.package());
}

}  // namespace velumo::engine
