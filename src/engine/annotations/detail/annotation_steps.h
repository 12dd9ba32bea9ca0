#pragma once
// The annotation layer's internal steps, shared by its files; no other folder uses them.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "mupdf/document.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// What read(annotation) gives for the annotation find(page) finds on page `index`, read while the
// page is loaded; nothing when find finds none.
template <class Find, class Read>
auto _read_found(const mu::Document& doc, int index, Find&& find, Read&& read)
    -> std::optional<std::invoke_result_t<Read, pdf_annot*>> {
    mu::PageHolder page = doc.load_page(index);
    const mu::AnnotHolder found = std::forward<Find>(find)(page.get());
    if (!found)
        return std::nullopt;
    return std::forward<Read>(read)(found.get());
}

// Sets the rectangle through MuPDF; where MuPDF adjusts it by more than 1.5 pt in width or
// height, writes /Rect itself, in PDF user space with two decimals.
void _write_annot_rect(pdf_annot* annot, const Rect& rect);

// An Ink annotation of several strokes in the given colour (1, 3 or 4 components) and width.
mu::AnnotHolder _ink_annot(pdf_page* page, const std::vector<std::vector<Point>>& strokes,
                           const std::vector<float>& color, double width);

// A box with the image's aspect ratio, as large as fits in r and centred in it, at least 8 pt in
// each direction (so a very thin image may stick out of r). r itself when a size is not positive.
Rect _fitted_rect(const Rect& r, double width, double height);

// "r,g,b", each with four decimals: black is "0.0000,0.0000,0.0000".
std::string _color_text(const Rgb& color);
// Three comma-separated numbers (blanks around them allowed) as a colour; anything else is black.
Rgb _color_from_text(std::string_view text);
// Draws the FreeText's appearance again from its contents, the size of its default appearance and
// the colour of its subject, in the program font registered on the page.
void _redraw_text_box(pdf_page* page, pdf_annot* annot);

}  // namespace velumo::engine
