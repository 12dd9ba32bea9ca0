/*
 * Wraps the engine's text stamping as Operations: the texts are converted to UTF-8 once, when the
 * operation is built, and the captured values are applied to whichever document it is later run
 * on.
 */
#include "stamping_operations.h"

#include "engine/rewrite/stamping.h"

namespace velumo::app {

Operation stamp_watermark(QString text, double size, double angle) {
    return [text = text.toStdString(), size, angle](mu::Document& doc) {
        engine::apply_watermark(doc, text, size, angle);
        return std::string();
    };
}

Operation stamp_header_footer(QString header, QString footer, double size, int start, std::optional<int> only_index) {
    return [header = header.toStdString(), footer = footer.toStdString(), size, start, only_index](mu::Document& doc) {
        engine::apply_header_footer(doc, header, footer, size, start, only_index);
        return std::string();
    };
}

}  // namespace velumo::app
