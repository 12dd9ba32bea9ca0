#pragma once
// The picture of an extracted image block, in a format Word takes: the image's own JPEG file where
// it shows on the page exactly as stored, otherwise the image as the page shows it (soft mask,
// decode array, colour space, rotation applied, over white) encoded as PNG. And a drawn figure as
// the page shows it.

#include <optional>

#include "engine/export/docx_writer.h"
#include "mupdf/holders.h"

namespace velumo::engine {

// Nothing for a block without image data. Throws mu::Error when MuPDF cannot decode the image.
std::optional<docx::Picture> block_picture(const fz_stext_block* block);

// The part of the page inside `area` (page space) as the page shows it, at 144 dpi, as PNG: a
// figure drawn with paths, its labels included. Throws mu::Error when MuPDF cannot draw the page.
docx::Picture area_picture(pdf_page* page, const fz_rect& area);

}  // namespace velumo::engine
