#pragma once
// Stamping text into the page content: a turned grey watermark, and header and footer lines with
// page numbers. The text is drawn in front of the page in the program font, on the page as it is
// displayed (rotation and crop box applied) and reading upright there. Each call is one change of
// the document: run it inside Session::mutate, which restores the document when it throws.
//
// Both throw Failure("Türkçe yazı tipi bulunamadı.") before any page is touched when the program
// font is missing, and mu::Error when MuPDF fails.

#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "mupdf/document.h"

namespace velumo::engine {

// The watermark is a dark grey laid on at 30 %: on white paper it shows as the light grey 0.73,
// and the words under it stay dark and readable.
inline constexpr Rgb WATERMARK_GREY{0.1, 0.1, 0.1};
inline constexpr double WATERMARK_OPACITY = 0.3;
inline constexpr Rgb HEADER_SLATE{0.15, 0.17, 0.2};

// The template with every "{n}" replaced by number, then every "{toplam}" by total. Nothing else
// changes: other braces, "{N}" and "{ n }" stay as written.
std::string format_marker(std::string_view template_text, int number, int total);

// Stamps every page, in the watermark grey at WATERMARK_OPACITY: the text wrapped to the page's
// width, each line centred across the page and the block of lines centred on the page, then
// turned about the page's centre by angle degrees (positive turns counter-clockwise, so the text
// rises from left to right). Throws Failure when the text needs more height than a page has, with
// nothing written.
void apply_watermark(mu::Document& doc, std::string_view text, double fontsize, double angle);

// Stamps every page, or only the page at only_index: the header template in a box from
// (36, 16) to (W - 36, 26 + size), the footer template in a box from (36, H - 22 - size) to
// (W - 36, H - 14), each centred, for every template that is not blank. The page's number is
// start + its index. A header box that is too low for its lines grows downwards, a footer box
// upwards, so that no line is lost at the larger sizes. Throws Failure("Sayfa {n} bu belgede
// yok.") for an only_index outside the document.
void apply_header_footer(mu::Document& doc, std::string_view header, std::string_view footer, double fontsize,
                         int start, std::optional<int> only_index = std::nullopt);

}  // namespace velumo::engine
