#include "fuzz_input.h"

#include "mupdf/context.h"
#include "mupdf/error.h"

namespace velumo::fuzz {

void prepare() {
    // Made once and never destroyed: libFuzzer ends the process without unwinding.
    static mu::Context* context = new mu::Context;
    context->take_messages();
}

std::optional<mu::Document> open_input(const std::uint8_t* data, std::size_t size) {
    prepare();
    try {
        mu::Document doc = mu::Document::open_bytes(mu::Bytes(data, data + size));
        if (doc.needs_password())
            return std::nullopt;
        return doc;
    } catch (const mu::Error&) {
        return std::nullopt;
    }
}

}  // namespace velumo::fuzz
