// velumo-cli header-footer FILE [--header T] [--footer T] [--size S] [--start N] [--page N] -o OUT:
// header and footer lines on every page, or only on page N; in a template "{n}" is the page's
// number (N of the first page, 1 unless given) and "{toplam}" the page count. Size 10 unless given.

#include "command.h"
#include "engine/base/unicode_text.h"
#include "engine/rewrite/stamping.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const std::string header = args.value("header").value_or("");
    const std::string footer = args.value("footer").value_or("");
    if (engine::is_blank_text(header) && engine::is_blank_text(footer))
        throw UsageError("--header ya da --footer boş olmayan bir şablon bekliyor.");
    const int size = args.integer_in("size", 10, 8, 28);
    const int start = args.integer_in("start", 1, 1, 99999);
    return edit_file(args, [&](mu::Document& doc) {
        std::optional<int> only;
        if (args.value("page"))
            only = args.page_index(doc.page_count());
        engine::apply_header_footer(doc, header, footer, size, start, only);
    });
}

}  // namespace

Command header_footer_command() {
    return {"header-footer",
            "header-footer FILE [--header T] [--footer T] [--size 8-28] [--start N] [--page N] -o OUT",
            1,
            {{"header", "footer", "size", "start", "page", "o"}, {}},
            run};
}

}  // namespace velumo::cli
