#pragma once
// The fonts new page text can be drawn in, each with what readers use to place and read it: the
// widths in the PDF and the codes that map back to the characters. Two kinds:
//  - a font the document already has (a paragraph's own font): its codes come from the reverse
//    of its character map, and only characters whose glyph it really holds count;
//  - a font file (an installed font, the program font), embedded as a Type0 Identity-H font once
//    per document. A copy embedded before, even one a save cut down to its glyphs, is taken up
//    again and made whole (glyph ids do not change), so edits never pile up subsets.
// Throws mu::Error when MuPDF fails; a font that cannot be read has no characters.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mupdf/holders.h"
#include "program_font.h"

namespace velumo::engine {

class WritingFont {
public:
    virtual ~WritingFont() = default;
    // Whether the font shows c and encodes it so that readers extract c.
    virtual bool has(char32_t c) const = 0;
    // The bytes that draw c (has(c) must hold).
    virtual std::string code(char32_t c) const = 0;
    // c's advance in units of the font size, as readers take it from the PDF's widths.
    virtual double advance(char32_t c) const = 0;
    // For each code point of text set in this font (has() holds for each), what the font's own
    // kerning adds to its advance, in units of the font size; empty when it kerns none of it. Only
    // an embedded or installed font program's kerning counts, not a reader's stand-in's.
    virtual std::vector<double> kerning(std::u32string_view text) const = 0;
    // The name the font has in the PDF, without a subset tag.
    virtual const std::string& name() const = 0;
    // The font dictionary, embedded into the document on first use. Borrowed from the document.
    virtual pdf_obj* object() = 0;
    // True when the font is the document's own rather than one the program embeds.
    virtual bool reused() const = 0;
};

// The document's font dictionary with object number xref; nothing when it cannot be loaded or
// is of a kind new text is not written in (Type3, or codes other than one or two bytes).
std::unique_ptr<WritingFont> document_font(pdf_document* doc, int xref);

// A font file embedded for new text, whole until saving cuts it down.
std::unique_ptr<WritingFont> file_font(pdf_document* doc, ProgramFont font);

// True when the program embedded the font object for page text and it is still whole.
bool is_embedded_whole(pdf_obj* font_object);

// Puts the font object into the page's resources under a name of its own (the name it already
// has there, if any: base, then base1, base2, ... otherwise) and returns the name.
std::string font_resource_name(pdf_page* page, pdf_obj* font_object, const std::string& base);

}  // namespace velumo::engine
