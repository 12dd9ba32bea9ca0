/*
 * Shapes text with HarfBuzz and reports how far each glyph's shaped advance differs from its plain
 * one. The constructor leaves font_ null when HarfBuzz finds no glyphs in the data, and
 * adjustments then returns an empty list. The shaped glyphs are checked against the writer's one
 * by one, and a single mismatch discards the whole result.
 */
#include "font_kerning.h"

#include <hb-ot.h>
#include <hb.h>

#include <cstdint>

namespace velumo::engine {

struct Kerning::Font {
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    double units = 1000;  // per em
    ~Font() {
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
};

Kerning::Kerning(std::string_view font_data, int index) {
    hb_blob_t* blob = hb_blob_create_or_fail(font_data.data(), static_cast<unsigned>(font_data.size()),
                                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!blob)
        return;
    auto font = std::make_unique<Font>();
    font->face = hb_face_create(blob, static_cast<unsigned>(index));
    // The face holds its own reference to the blob, which in turn points at the caller's bytes
    // without copying them.
    hb_blob_destroy(blob);
    // The early return still frees the face through ~Font; HarfBuzz accepts the null font there.
    if (hb_face_get_glyph_count(font->face) == 0)
        return;  // not a font HarfBuzz reads
    font->units = hb_face_get_upem(font->face);
    font->font = hb_font_create(font->face);
    font_ = std::move(font);
}

Kerning::~Kerning() = default;

std::vector<double> Kerning::adjustments(std::u32string_view text, const std::vector<int>& glyphs) const {
    if (!font_ || text.size() < 2 || glyphs.size() != text.size())
        return {};
    hb_buffer_t* buffer = hb_buffer_create();
    static_assert(sizeof(char32_t) == sizeof(uint32_t));
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Kerning alone: ligatures and contextual forms would draw other glyphs than the writer's.
    static const hb_feature_t features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('r', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'c', 'm', 'p'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'o', 'c', 'l'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(font_->font, buffer, features, sizeof features / sizeof *features);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<double> adjustments;
    // A different count means glyphs were merged or split, so positions no longer pair with code
    // points.
    if (count == text.size()) {
        bool kerned = false;
        adjustments.resize(count);
        for (unsigned i = 0; i < count && !adjustments.empty(); ++i) {
            // Clusters are indexes into text. Right-to-left text comes back in visual order, so a
            // two-letter run has cluster 1 at position 0 and gets no kerning.
            if (info[i].cluster != i || static_cast<int>(info[i].codepoint) != glyphs[i]) {
                adjustments.clear();
                break;
            }
            const hb_position_t nominal = hb_font_get_glyph_h_advance(font_->font, info[i].codepoint);
            // The font's scale defaults to its units per em. With 1000 units, a plain advance of
            // 600 and a shaped one of 560 give -0.04, which is -0.48 points at size 12.
            adjustments[i] = (position[i].x_advance - nominal) / font_->units;
            kerned = kerned || adjustments[i] != 0;
        }
        if (!kerned)
            adjustments.clear();
    }
    hb_buffer_destroy(buffer);
    return adjustments;
}

}  // namespace velumo::engine
