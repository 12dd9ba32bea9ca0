#pragma once
// How form-field widgets look. Text fields, combo boxes and list boxes are drawn by us in the
// program font: MuPDF's own drawing maps every field font to Helvetica/WinAnsi and shows ğ ş ı İ
// as dots. Check boxes and radio buttons keep the states their file drew; MuPDF draws those that
// have none, its check mark made visible to poppler too.
//
// Text fields are set in the appearance copy of the program font (appearance_font.h).
//
// Everything throws Failure("Türkçe yazı tipi bulunamadı.") when a text field needs the program
// font and it is missing, and mu::Error when MuPDF fails.

#include "mupdf/holders.h"

namespace velumo::engine {

// Draws the widget's appearance again for its current value, rectangle and settings, leaving
// nothing for MuPDF to draw over later on its own.
void refresh_widget_appearance(pdf_annot* widget);

}  // namespace velumo::engine
