#pragma once
// Rewriting page text in place: the old characters leave the content stream (a text-only
// redaction; images and drawings stay) and the new text is written as real text in the program
// font. Pages count from 0; coordinates are page space (points, origin top-left of the displayed
// page, y down).
//
// Run these inside Session::mutate: an operation that fails half-way (after the erase, say)
// leaves the page changed, and the session's rollback restores it. They throw Failure with the
// user's message ("Türkçe yazı tipi bulunamadı." for a missing font) and mu::Error when MuPDF fails.
//
// `direction` is the way the old text runs on the displayed page (0, 90, 180 or 270, as
// ParagraphRecord::direction): the new text is written the same way, and padding, wrapping and
// limit are measured along it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/paragraph_record.h"
#include "engine/fonts/program_font.h"
#include "mupdf/document.h"

namespace velumo::engine {

enum class RewriteResult {
    ok,        // written at the paragraph's own leading (or the text was empty)
    squeezed,  // written with lines more than 0.4 pt tighter, to stay above the limit
    overflow,  // runs below the limit, or lines were left out at the page's bottom margin
};
// "ok", "squeezed", "overflow".
const char* result_name(RewriteResult result);

// Erases the text under bbox and writes text from origin, wrapped to width (at least 24 pt) at the
// given leading, tightened down to 1.08 x size so that the last baseline stays above limit (no
// limit: 8 pt above the page's bottom). Lines whose baseline would pass 8 pt above the page's
// bottom are left out.
RewriteResult replace_paragraph(mu::Document& doc, int page, const Rect& bbox, Point origin, std::string_view text,
                                double size, const Rgb& color, double width, double leading,
                                std::optional<double> limit, int direction = 0);
// The same with a record from paragraph_at, in the paragraph's own look: unchanged words keep
// their runs' font, size, colour and rise, new words take the style of the word before; each run
// is drawn in the paragraph's own font where it has every character, else in the same family
// installed, a Noto of the same kind or the program font, and single characters none of these
// has in any installed font that has them. The lines keep the paragraph's line ends, indent and
// alignment. The page is read back afterwards; throws Failure("Metin doğru yazılamadı; değişiklik
// geri alındı.") when the text does not read as written or old characters remain.
RewriteResult replace_paragraph(mu::Document& doc, int page, const ParagraphRecord& paragraph, std::string_view text);

// What a rewrite did: its result and the fonts it drew with, each as "name (source)" in Turkish.
struct RewriteReport {
    RewriteResult result = RewriteResult::ok;
    std::vector<std::string> fonts;
};
RewriteReport rewrite_paragraph(mu::Document& doc, int page, const ParagraphRecord& paragraph, std::string_view text);
// Erases bbox and writes text, its line breaks removed, on one baseline from origin.
void replace_line(mu::Document& doc, int page, const Rect& bbox, Point origin, std::string_view text, double size,
                  const Rgb& color, int direction = 0);
// replace_line with the baseline 0.22 x size above the bottom of bbox.
void replace_span(mu::Document& doc, int page, const Rect& bbox, std::string_view text, double size, const Rgb& color,
                  int direction = 0);
// Fills the rectangle (clipped to the page) with text from its top, left-aligned, or a taller box
// when it does not fit. Throws Failure("Yazı seçilen alana sığmadı. Alanı büyütün veya puntoyu
// düşürün.") and writes nothing when neither holds it.
void write_text(mu::Document& doc, int page, const Rect& rect, std::string_view text, double size, const Rgb& color);

}  // namespace velumo::engine
