#pragma once
// The paragraph under a point and rewriting it in place, for the window and velumo-cli alike.
// Pages count from 0; points are page space.

#include <optional>
#include <string_view>

#include "core/geometry.h"
#include "core/paragraph_record.h"
#include "engine/rewrite/text_rewrite.h"
#include "mupdf/document.h"

namespace velumo::ops {

// What the user reads when there is no paragraph to edit under the point.
inline constexpr const char* kVectorDrawnText = "Bu yazı metin değil. Vektör olarak çizilmiş, yerinde düzenlenemez.";
inline constexpr const char* kNoEditableText =
    "Bu noktada düzenlenebilir yazı yok. Sayfa taranmışsa Araçlar menüsünden Metin tanıma kullanın.";

// The paragraph under the point, if any; whether the text there is drawn as vector paths.
std::optional<ParagraphRecord> paragraph_at(const mu::Document& doc, int page, Point point);
bool vector_text_at(const mu::Document& doc, int page, Point point);
// The paragraph under the point. Throws Failure with one of the messages above when there is none.
ParagraphRecord require_paragraph(const mu::Document& doc, int page, Point point);

// The paragraph (as found on the page before) rewritten with `text` in its own look.
engine::RewriteReport rewrite_paragraph(mu::Document& doc, int page, const ParagraphRecord& paragraph,
                                        std::string_view text);
// The paragraph under the point rewritten; throws as require_paragraph when there is none.
engine::RewriteReport rewrite_paragraph_at(mu::Document& doc, int page, Point point, std::string_view text);

}  // namespace velumo::ops
