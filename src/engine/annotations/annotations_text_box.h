#pragma once
// Movable text boxes: FreeText annotations whose appearance is drawn by us in the program font
// (MuPDF's own drawing of a FreeText uses Helvetica/WinAnsi and loses ğ ş ı İ). The box keeps
// its editing state in its own fields: contents = the text, title (T) = the size with two
// decimals, subject (Subj) = the colour in the colour text form. Pages count from 0; rectangles
// are page space.
//
// Each throws Failure with the user's message ("Türkçe yazı tipi bulunamadı." when the program
// font is missing) and mu::Error when MuPDF fails; run inside the session's mutate.

#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// The object number of the new FreeText annotation over rect, left-aligned, border width 0.
int add_movable_text(mu::Document& doc, int page, const Rect& rect, std::string_view text, double size,
                     const Rgb& color);
// New text, size and colour for the text box xref; its rectangle stays. Fails with "Yazı kutusu
// bulunamadı." when xref is not a FreeText annotation of the page.
void update_movable_text(mu::Document& doc, int page, int xref, std::string_view text, double size, const Rgb& color);

// The size and colour a text box was made with, as the editor reads them back before changing it:
// the title as a number (14 when empty or not a number) and the subject as colour text.
struct TextBoxStyle {
    double size = 14;
    Rgb color{0, 0, 0};
};
TextBoxStyle stored_text_box_style(pdf_annot* annot);
// The same for the annotation xref of page `page`; nothing when the page has no such annotation.
std::optional<TextBoxStyle> stored_text_box_style(const mu::Document& doc, int page, int xref);

}  // namespace velumo::engine
