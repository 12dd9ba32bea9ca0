// velumo-cli words FILE --page N [--rect x0,y0,x1,y1]: the page's words (or those overlapping
// the rectangle) with their boxes, as JSON.

#include "command.h"
#include "engine/text/text_extraction.h"
#include "engine/text/text_geometry.h"
#include "input.h"
#include "output.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    Session session;
    open_input(args, session);
    auto page = session.doc().load_page(checked_page(args, session.doc()));
    const auto words = args.value("rect") ? engine::words_overlapping(page.get(), args.rect("rect"))
                                          : engine::page_words(page.get());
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
