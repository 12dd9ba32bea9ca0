#include "detail/export_story.h"

#include <algorithm>
#include <cmath>

#include "engine/base/unicode_text.h"
#include "export_pictures.h"

namespace velumo::engine {

namespace {

constexpr double MIN_IMAGE_SIDE = 16;

bool is_empty(const fz_rect& r) { return !(r.x1 > r.x0 && r.y1 > r.y0); }

// The line as an export line, or nothing for a line without characters or with blank ones only.
std::optional<ExportLine> export_line(const fz_stext_line* line) {
    const fz_stext_char* first = line->first_char;
    if (!first)
        return std::nullopt;
    std::string text;
    for (const fz_stext_char* ch = first; ch; ch = ch->next)
        append_utf8(text, static_cast<char32_t>(ch->c));
    ExportLine result;
    result.text = trimmed(text);
    if (result.text.empty())
        return std::nullopt;
    result.size = first->size > 0 ? first->size : 12;
    fz_font* font = first->font;
    result.bold = font && mu::call([&](fz_context* ctx) noexcept { return fz_font_is_bold(ctx, font); });
    fz_rect box = line->bbox;
    if (is_empty(box))
        box = fz_rect_from_quad(first->quad);
    if (!is_empty(box)) {
        result.x = box.x0;
        result.y = box.y0;
    }
    return result;
}

std::vector<ExportLine> export_lines(const fz_stext_block* block) {
    std::vector<ExportLine> lines;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next)
        if (auto made = export_line(line))
            lines.push_back(std::move(*made));
    return lines;
}

}  // namespace

bool _joins_export_line(const ExportLine& left, const ExportLine& right) {
    const double gap = right.y - left.y;
    return std::abs(left.size - right.size) <= 0.6 && left.bold == right.bold &&
           std::abs(left.x - right.x) <= std::max(14.0, left.size) && gap >= 0.7 * left.size &&
           gap <= 2.2 * left.size;
}

std::vector<ExportParagraph> _paragraphs_in_block(const std::vector<ExportLine>& lines) {
    std::vector<ExportParagraph> paragraphs;
    const ExportLine* last = nullptr;
    for (const ExportLine& line : lines) {
        if (last && _joins_export_line(*last, line))
            paragraphs.back().text += " " + line.text;
        else
            paragraphs.push_back(line);
        last = &line;
    }
    return paragraphs;
}

std::vector<StoryEvent> _page_story(pdf_page* page) {
    auto text = mu::STextPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_options options{};
        options.flags = FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_PRESERVE_IMAGES;
        return fz_new_stext_page_from_page(ctx, &page->super, &options);
    }));
    std::vector<StoryEvent> story;
    for (const fz_stext_block* block = text.get()->first_block; block; block = block->next) {
        if (block->type == FZ_STEXT_BLOCK_IMAGE) {
            const fz_rect& box = block->bbox;
            if (box.x1 - box.x0 < MIN_IMAGE_SIDE || box.y1 - box.y0 < MIN_IMAGE_SIDE)
                continue;
            if (auto picture = block_picture(block))
                story.push_back({box.y0, box.x0, StoryImage{std::move(*picture), box.x1 - box.x0}});
        } else if (block->type == FZ_STEXT_BLOCK_TEXT) {
            for (ExportParagraph& paragraph : _paragraphs_in_block(export_lines(block))) {
                const double top = paragraph.y, left = paragraph.x;
                story.push_back({top, left, std::move(paragraph)});
            }
        }
    }
    std::stable_sort(story.begin(), story.end(), [](const StoryEvent& a, const StoryEvent& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return story;
}

}  // namespace velumo::engine
