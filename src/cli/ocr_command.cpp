// velumo-cli ocr FILE [--lang tur+eng|tur|eng] [--all] -o OUT: recognises the text of the pages
// that have none (of every page with --all). Progress goes to standard error as "i/n" lines, and
// so do the pages that could not be read; none read of those wanted is a failure.

#include <iostream>

#include "command.h"
#include "core/errors.h"
#include "engine/ocr/ocr.h"
#include "engine/ocr/ocr_setup.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    args.require("o");
    const std::string language = args.value("lang").value_or("tur+eng");
    if (language != "tur+eng" && language != "tur" && language != "eng")
        throw UsageError("--lang tur+eng, tur ya da eng olmalı.");
    // Before the file is even opened: without an engine there is nothing to do.
    if (const std::string reason = engine::ocr_message(); !reason.empty())
        throw Failure(reason);
    Session session;
    open_input(args, session);
    require_change(session);
    const engine::OcrResult result =
        engine::ocr_pdf(session.snapshot(), language, !args.has("all"),
                        [](int done, int total) { std::cerr << done << '/' << total << std::endl; });
    if (!result.unreadable.empty())
        std::cerr << engine::ocr_summary(result) << std::endl;
    session.replace_bytes(result.pdf);
    write_output(args, session);
    return 0;
}

}  // namespace

Command ocr_command() {
    return {"ocr", "ocr FILE [--lang tur+eng|tur|eng] [--all] -o OUT", 1, {{"lang", "o"}, {"all"}}, run};
}

}  // namespace velumo::cli
