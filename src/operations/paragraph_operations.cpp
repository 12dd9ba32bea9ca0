/*
 * Finding and rewriting are separate engine steps: rewrite_paragraph takes a paragraph the caller
 * found earlier, while rewrite_paragraph_at does both in one call.
 */
#include "paragraph_operations.h"

#include "core/errors.h"
#include "engine/text/text_geometry.h"

namespace velumo::ops {

std::optional<ParagraphRecord> paragraph_at(const mu::Document& doc, int page, Point point) {
    return engine::paragraph_at(doc, page, point);
}

bool vector_text_at(const mu::Document& doc, int page, Point point) { return engine::vector_text_at(doc, page, point); }

ParagraphRecord require_paragraph(const mu::Document& doc, int page, Point point) {
    if (auto paragraph = engine::paragraph_at(doc, page, point))
        return *paragraph;
    // The vector check runs only once no paragraph was found, and just picks which message the
    // user reads.
    throw Failure(engine::vector_text_at(doc, page, point) ? kVectorDrawnText : kNoEditableText);
}

engine::RewriteReport rewrite_paragraph(mu::Document& doc, int page, const ParagraphRecord& paragraph,
                                        std::string_view text) {
    return engine::rewrite_paragraph(doc, page, paragraph, text);
}

engine::RewriteReport rewrite_paragraph_at(mu::Document& doc, int page, Point point, std::string_view text) {
    // The lookup throws before the rewrite starts, so a point without a paragraph leaves the page
    // unchanged.
    return engine::rewrite_paragraph(doc, page, require_paragraph(doc, page, point), text);
}

}  // namespace velumo::ops
