// Saving with the editor's save options (garbage collection, merging of equal objects,
// compression) and reading the result back: the saved file must open and hold as many pages as
// the document had. A save that fails must say so with an error.

#include <cstdio>
#include <cstdlib>

#include "core/errors.h"
#include "fuzz_input.h"
#include "mupdf/error.h"
#include "session/saving.h"
#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velumo;
    auto doc = fuzz::open_input(data, size);
    if (!doc)
        return 0;
    mu::Bytes saved;
    int pages = 0;
    try {
        Session session;
        pages = doc->page_count();
        session.adopt(std::move(*doc), std::nullopt, "");
        saved = saved_bytes(session);
    } catch (const Failure&) {
        return 0;
    } catch (const mu::Error&) {
        return 0;
    }
    const int read_back = mu::Document::open_bytes(saved).page_count();
    if (read_back != pages) {
        std::fprintf(stderr, "saved file holds %d pages, the document %d\n", read_back, pages);
        std::abort();
    }
    return 0;
}
