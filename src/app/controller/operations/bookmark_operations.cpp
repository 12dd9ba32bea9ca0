/*
 * Wraps the engine's outline edits as operations that keep their own copies of the arguments and
 * change whichever document they are later run on.
 */
#include "bookmark_operations.h"

#include "engine/document/outline_edit.h"

namespace velumo::app {

Operation append_bookmark(QString title, int page_number) {
    return [text = title.toStdString(), page_number](mu::Document& doc) {
        engine::add_outline_entry(doc, text, page_number);
        return std::string();
    };
}

Operation remove_bookmark(int row) {
    return [row](mu::Document& doc) {
        engine::remove_outline_entry(doc, row);
        return std::string();
    };
}

}  // namespace velumo::app
