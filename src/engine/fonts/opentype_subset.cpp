/*
 * Opens a font held in memory through HarfBuzz, either to look for a CFF table or to write a
 * reduced copy. Both entry points go through face_of, which borrows the caller's bytes, so these
 * must stay valid until the call returns. The HarfBuzz objects sit in unique_ptrs with matching
 * destroy functions, so early returns release them.
 */
#include "opentype_subset.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace velumo::engine {

namespace {

template <class T, void (*Destroy)(T*)>
struct Destroyer {
    void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Destroyer<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Destroyer<hb_face_t, hb_face_destroy>>;
using Input = std::unique_ptr<hb_subset_input_t, Destroyer<hb_subset_input_t, hb_subset_input_destroy>>;

// The data is borrowed for as long as the face lives: HarfBuzz reads it in place.
Face face_of(std::string_view data) {
    Blob blob(hb_blob_create_or_fail(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr));
    if (!blob)
        return nullptr;
    // The face takes its own reference to the blob, so the local Blob may go out of scope here.
    return Face(hb_face_create(blob.get(), 0));
}

}  // namespace

bool has_cff_outlines(std::string_view font_data) {
    const Face face = face_of(font_data);
    if (!face)
        return false;
    // HarfBuzz gives an empty blob, not null, for an absent table, hence the test on length.
    const Blob cff(hb_face_reference_table(face.get(), HB_TAG('C', 'F', 'F', ' ')));
    return hb_blob_get_length(cff.get()) > 0;
}

std::optional<std::string> subset_opentype(std::string_view font_data, const std::vector<int>& gids) {
    const Face face = face_of(font_data);
    const Input input(hb_subset_input_create_or_fail());
    if (!face || !input)
        return std::nullopt;
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphs, 0);
    // A negative id cast to the unsigned codepoint type would ask for a huge glyph number, so it
    // is skipped.
    for (int gid : gids)
        if (gid >= 0)
            hb_set_add(glyphs, static_cast<hb_codepoint_t>(gid));
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')})
        hb_set_add(dropped, tag);
    // Without RETAIN_GIDS the kept glyphs would be renumbered, 0, 5, 9 becoming 0, 1, 2, and codes
    // already written in content streams would show the wrong ones.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Face cut(hb_subset_or_fail(face.get(), input.get()));
    if (!cut)
        return std::nullopt;
    const Blob data(hb_face_reference_blob(cut.get()));
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(data.get(), &length);
    if (!bytes || length == 0)
        return std::nullopt;
    return std::string(bytes, length);
}

}  // namespace velumo::engine
