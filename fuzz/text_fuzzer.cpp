// Text extraction and the paragraph under a point, as a click in text-editing mode asks for it:
// the paragraph of every visual line's middle, and the words under the whole page.

#include "engine/text/detail/text_geometry_steps.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_geometry.h"
#include "fuzz_input.h"
#include "mupdf/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velumo;
    auto doc = fuzz::open_input(data, size);
    if (!doc)
        return 0;
    for (int index = 0; index < std::min(doc->page_count(), fuzz::kPagesPerInput); ++index) {
        try {
            auto page = doc->load_page(index);
            const Rect bounds = engine::page_bounds(page.get());
            const auto lines = engine::_visual_lines(engine::_text_spans(page.get()));
            for (const engine::LineRecord& line : lines) {
                const Point middle{(line.bbox.x0 + line.bbox.x1) / 2, (line.bbox.y0 + line.bbox.y1) / 2};
                engine::paragraph_in_lines(lines, middle, bounds);
            }
            engine::words_in_rect(*doc, index, bounds);
            engine::vector_text_at(*doc, index, {(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2});
        } catch (const mu::Error&) {
        }
    }
    return 0;
}
