/*
 * Looks for editable text at the point first and for vector-drawn text only after that fails, so a
 * caller gets either a paragraph or a Failure.
 */
#include "paragraph_lookup.h"

#include "core/errors.h"
#include "engine/text/text_geometry.h"

namespace velumo::cli {

ParagraphRecord require_paragraph(pdf_page* page, Point point) {
    if (auto paragraph = engine::paragraph_at(page, point))
        return *paragraph;
    if (engine::vector_text_at(page, point))
        throw Failure("Bu yazı metin değil. Vektör olarak çizilmiş, yerinde düzenlenemez.");
    throw Failure("Bu noktada düzenlenebilir yazı yok. Sayfa taranmışsa Araçlar menüsünden Metin tanıma kullanın.");
}

}  // namespace velumo::cli
