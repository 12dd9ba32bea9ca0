#include "bookmark_operations.h"

#include "core/errors.h"
#include "engine/outline.h"

namespace velumo::app {

Operation append_bookmark(QString title, int page_number) {
    return [text = title.toStdString(), page_number](mu::Document& doc) {
        auto entries = engine::read_outline(doc);
        entries.push_back({1, text, page_number});
        engine::write_outline(doc, entries);
        return std::string();
    };
}

Operation remove_bookmark(int row) {
    return [row](mu::Document& doc) {
        auto entries = engine::read_outline(doc);
        if (row < 0 || row >= static_cast<int>(entries.size()))
            throw Failure("Yer imi bulunamadı.");
        entries.erase(entries.begin() + row);
        engine::write_outline(doc, entries);
        return std::string();
    };
}

}  // namespace velumo::app
