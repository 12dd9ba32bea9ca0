// velumo-cli watermark FILE --text T [--size S] [--angle A] -o OUT: the text in light grey across
// every page, turned by A degrees (counter-clockwise for positive A); size 54 and angle 35 unless
// given, whole numbers in the editor's ranges.

#include "command.h"
#include "engine/base/unicode_text.h"
#include "engine/rewrite/stamping.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const std::string text = engine::trimmed(args.require("text"));
    if (text.empty())
        throw UsageError("--text boş olamaz.");
    const int size = args.integer_in("size", 54, 18, 120);
    const int angle = args.integer_in("angle", 35, -80, 80);
    return edit_file(args, [&](mu::Document& doc) { engine::apply_watermark(doc, text, size, angle); });
}

}  // namespace

Command watermark_command() {
    return {"watermark",
            "watermark FILE --text T [--size 18-120] [--angle -80-80] -o OUT",
            1,
            {{"text", "size", "angle", "o"}, {}},
            run};
}

}  // namespace velumo::cli
