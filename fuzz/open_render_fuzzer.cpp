// Opening a file, counting its pages and rendering the first one small, as the window does when
// it shows a document's first page and its thumbnail.

#include "engine/document/page_render.h"
#include "fuzz_input.h"
#include "mupdf/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velumo;
    auto doc = fuzz::open_input(data, size);
    if (!doc)
        return 0;
    try {
        if (doc->page_count() > 0)
            engine::render_page(*doc, 0, 0.25);
    } catch (const mu::Error&) {
    }
    return 0;
}
