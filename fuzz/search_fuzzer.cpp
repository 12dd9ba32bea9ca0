// Searching a document for words, Turkish letters and punctuation included: both the exact pass
// and the whole-word pass run over every page read.

#include "core/errors.h"
#include "engine/text/search.h"
#include "fuzz_input.h"
#include "mupdf/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velumo;
    auto doc = fuzz::open_input(data, size);
    // The search reads every page; a file listing one page a million times is searched as often,
    // which takes long without being a fault.
    if (!doc || doc->page_count() > 50)
        return 0;
    try {
        for (const char* query : {"the", "IŞIK", "a.", "ğ"})
            engine::search_document(*doc, query);
    } catch (const Failure&) {
    } catch (const mu::Error&) {
    }
    return 0;
}
