// velumo-cli replace-paragraph FILE --page N --at X,Y --text T -o OUT: rewrites the paragraph
// under a point in place and prints the result (ok, squeezed or overflow) and, on a second line,
// the fonts it drew with.

#include <iostream>

#include "command.h"
#include "input.h"
#include "operations/paragraph_operations.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const std::string text = args.require("text");
    const Point at = args.point("at");
    args.require("o");  // a missing -o is reported before any work
    Session session;
    open_input(args, session);
    require_change(session);
    const int index = args.page_index(session.doc().page_count());
    const auto result =
        session.mutate([&](mu::Document& doc) { return ops::rewrite_paragraph_at(doc, index, at, text); });
    write_output(args, session);
    std::cout << engine::result_name(result.result) << "\n";
    std::string fonts;
    for (const std::string& font : result.fonts)
        fonts += (fonts.empty() ? "" : ", ") + font;
    std::cout << "yazı tipleri: " << (fonts.empty() ? "yok" : fonts) << "\n";
    return 0;
}

}  // namespace

Command replace_paragraph_command() {
    return {"replace-paragraph",
            "replace-paragraph FILE --page N --at X,Y --text T -o OUT",
            1,
            {{"page", "at", "text", "o"}, {}},
            run};
}

}  // namespace velumo::cli
