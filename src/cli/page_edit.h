#pragma once
// The annotation and form commands: FILE is opened, op(document, page of --page N) runs as the
// session's one change, and -o OUT is written with the session's save options. When op returns
// an annotation or form field, its object number in OUT is printed: saving renumbers objects, so
// the number the open document gave it would not find it in the file.

#include <iostream>
#include <type_traits>

#include "input.h"
#include "page_coordinates.h"

namespace velumo::cli {

// Where an annotation sits: its page and its place in the page's /Annots, which saving keeps.
struct AnnotPlace {
    int page = 0;
    int position = 0;
};

// Throws mu::Error when the annotation is not listed on its page.
AnnotPlace place_of(pdf_page* page, int page_index, pdf_annot* annot);
// The object number at that place in the written file (opened with the session's password).
int object_number_in(const mu::Bytes& written, const Session& session, const AnnotPlace& place);

template <class Op>
int edit_page(const Args& args, Op&& op, Change kind = Change::edit) {
    args.require("o");  // reported before any work
    Session session;
    open_input(args, session);
    require_change(session, kind);
    using Result = std::invoke_result_t<Op&, mu::Document&, pdf_page*>;
    auto run = [&](mu::Document& doc) {
        const int index = args.page_index(doc.page_count());
        auto page = doc.load_page(index);
        check_on_page(args, page.get());
        if constexpr (std::is_same_v<Result, mu::AnnotHolder>)
            return place_of(page.get(), index, op(doc, page.get()).get());
        else
            return op(doc, page.get());
    };
    if constexpr (std::is_void_v<Result>) {
        session.mutate(run, kind);
        write_output(args, session);
    } else {
        const AnnotPlace place = session.mutate(run, kind);
        const mu::Bytes written = write_output(args, session);
        std::cout << object_number_in(written, session, place) << "\n";
    }
    return 0;
}

}  // namespace velumo::cli
