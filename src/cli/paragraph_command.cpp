// velumo-cli paragraph FILE --page N --at X,Y: the paragraph under a point, as JSON with the
// record's own field names; the editor's explanation and status 1 when there is none.

#include "command.h"
#include "input.h"
#include "output.h"
#include "paragraph_lookup.h"

namespace velumo::cli {

namespace {

QJsonObject as_json(const ParagraphRecord& p) {
    return QJsonObject{{"text", QString::fromStdString(p.text)},
                       {"bbox", json_of(p.bbox)},
                       {"box", json_of(p.box)},
                       {"origin", json_of(p.origin)},
                       {"size", p.size},
                       {"color", json_of(p.color)},
                       {"width", p.width},
                       {"leading", p.leading},
                       {"limit", p.limit},
                       {"cursor", p.cursor},
                       {"direction", p.direction}};
}

int run(const Args& args) {
    Session session;
    open_input(args, session);
    auto page = open_page(args, session.doc());
    print_json(as_json(require_paragraph(page.get(), args.point("at"))));
    return 0;
}

}  // namespace

Command paragraph_command() {
    return {"paragraph", "paragraph FILE --page N --at X,Y", 1, {{"page", "at"}, {}}, run};
}

}  // namespace velumo::cli
