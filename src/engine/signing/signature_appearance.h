#pragma once
// How a certificate signature field looks: a thin frame, "Dijital olarak imzalayan:", the
// signer's name as large as the box allows, and the signing time. The text is drawn as the
// program font's glyph outlines, so Turkish names show as written in every reader without the
// whole font (about 280 KB) embedded for a few words; it is not extractable text. Drawn by us and
// marked up to date, so MuPDF does not draw its own (Helvetica) appearance over it.

#include <cstdint>
#include <string>

#include "mupdf/holders.h"

namespace velumo::engine {

// Throws Failure("Türkçe yazı tipi bulunamadı.") without the program font, mu::Error when MuPDF fails.
void draw_signature_appearance(pdf_annot* widget, const std::string& signer, std::int64_t signing_time);

// The time as the field shows it, in local time with the offset from UTC:
// "Tarih: 15.12.2026 14:03:22 +03:00".
std::string signing_time_text(std::int64_t signing_time);

}  // namespace velumo::engine
