#pragma once
// The annotation and form commands: FILE is opened, op(document, page index of --page N) runs as
// the session's one change, and -o OUT is written with the session's save options. When op
// returns the place of an annotation or form field it made, its object number in OUT is printed.

#include <iostream>
#include <type_traits>

#include "engine/text/text_extraction.h"
#include "input.h"
#include "operations/object_place.h"
#include "page_coordinates.h"

namespace velumo::cli {

template <class Op>
int edit_page(const Args& args, Op&& op, Change kind = Change::edit, Signatures signatures = Signatures::kept) {
    args.require("o");  // reported before any work
    Session session;
    open_input(args, session);
    require_change(session, kind);
    if (signatures == Signatures::broken)
        allow_breaking_signatures(args, session);
    auto change = [&](auto& body) {
        return signatures == Signatures::broken ? session.mutate_breaking_signatures(body) : session.mutate(body, kind);
    };
    using Result = std::invoke_result_t<Op&, mu::Document&, int>;
    auto run = [&](mu::Document& doc) {
        const int index = args.page_index(doc.page_count());
        check_on_page(args, engine::page_bounds(doc, index));
        return op(doc, index);
    };
    if constexpr (std::is_void_v<Result>) {
        change(run);
        write_output(args, session);
    } else {
        const ops::ObjectPlace place = change(run);
        const mu::Bytes written = write_output(args, session);
        std::cout << ops::object_number_in(written, session.saved_password(), place) << "\n";
    }
    return 0;
}

}  // namespace velumo::cli
