#pragma once
// The program font as the document's annotation and form-field appearances use it: a copy of its
// own, listed in the form's default resources (/AcroForm /DR /Font), where the default
// appearance strings of text boxes and fields name it. It is never put into a page's resources.
//
// Why a copy: MuPDF's font subsetting cuts a font down to the glyphs of the page contents and
// does not look into annotation or field appearances at all, so text drawn there in a font the
// pages also use loses its glyphs. A key of its own in the copy's font file keeps garbage
// collection on saving from merging it with the page copy.
//
// Throws mu::Error when MuPDF fails.

#include <string>

#include "mupdf/holders.h"
#include "program_font.h"

namespace velumo::engine {

struct AppearanceFont {
    std::string name;  // its key in /DR /Font: notosans, or notosans1, ... when that is taken
    mu::ObjHolder font;
};

// The document's appearance copy of the program font, made and listed on first use.
AppearanceFont appearance_font(pdf_document* doc, const ProgramFont& font);

// The form's field list (/AcroForm /Fields) and font resources (/AcroForm /DR /Font), each made
// when missing, with an empty form around it if need be. Borrowed from the document.
pdf_obj* form_fields(pdf_document* doc);
pdf_obj* form_fonts(pdf_document* doc);

}  // namespace velumo::engine
