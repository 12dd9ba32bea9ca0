// velumo-cli words FILE --page N [--rect x0,y0,x1,y1]: the page's words (or those overlapping
// the rectangle) with their boxes, as JSON.

#include "command.h"
#include "input.h"
#include "operations/page_queries.h"
#include "output.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    Session session;
    open_input(args, session);
    const int page = checked_page(args, session.doc());
    const auto words =
        ops::words(session.doc(), page, args.value("rect") ? std::optional(args.rect("rect")) : std::nullopt);
    QJsonArray list;
    for (const auto& word : words)
        list.append(QJsonObject{{"text", QString::fromStdString(word.text)}, {"bbox", json_of(word.bbox)}});
    print_json(list);
    return 0;
}

}  // namespace

Command words_command() {
    return {"words", "words FILE --page N [--rect x0,y0,x1,y1]", 1, {{"page", "rect"}, {}}, run};
}

}  // namespace velumo::cli
