// Which font each character of rewritten text is drawn in.

#include <algorithm>

#include "core/brand.h"
#include "core/errors.h"
#include "detail/paragraph_steps.h"
#include "mupdf/system_fonts.h"

namespace velumo::engine {

namespace {

// The Noto family of a font's kind.
std::string noto_family(const ParagraphFont& font) {
    // Fixed pitch is tested first, so a monospaced serif font also gets the Mono family.
    if (font.fixed_pitch)
        return "Noto Sans Mono";
    return font.serif ? "Noto Serif" : "Noto Sans";
}

// True for an empty string.
bool has_all(WritingFont& font, const std::u32string& characters) {
    return std::all_of(characters.begin(), characters.end(), [&](char32_t c) { return font.has(c); });
}

}  // namespace

// The record is kept by reference and must outlive this object. One Candidates per paragraph font
// is made here and the vector is not resized later, so references into it stay valid.
FontChoice::FontChoice(pdf_document* doc, const ParagraphRecord& record)
    : doc_(doc), record_(record), candidates_(record.fonts.size()) {}

FontChoice::~FontChoice() = default;

// Null for run -1 and for a run or font index out of range. Callers index the record without
// further checks only after this returned a font.
const ParagraphFont* FontChoice::style_font(int run) const {
    if (run < 0 || static_cast<std::size_t>(run) >= record_.runs.size())
        return nullptr;
    const int font = record_.runs[static_cast<std::size_t>(run)].font;
    if (font < 0 || static_cast<std::size_t>(font) >= record_.fonts.size())
        return nullptr;
    return &record_.fonts[static_cast<std::size_t>(font)];
}

int FontChoice::from_file(const std::string& file, int index, const std::string& name, FontSource source) {
    // File and face together, as one file can hold several faces: face 2 of a file has a key
    // ending in "#2". A font already loaded keeps its index and its first source, even when asked
    // for with another.
    const std::string key = file + '#' + std::to_string(index);
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].file == key)
            return static_cast<int>(i);
    try {
        ProgramFont font = name.empty() && index == 0 ? ProgramFont(file) : ProgramFont(file, name, index);
        fonts_.push_back({file_font(doc_, std::move(font)), source, key});
    } catch (const Failure&) {
        return -1;  // unreadable as a font: as if it were not installed
    }
    return static_cast<int>(fonts_.size()) - 1;
}

int FontChoice::program() {
    // A result of -1 is remembered too, but when load() throws, program_ stays -2 and the next
    // call tries again.
    if (program_ == -2) {
        const ProgramFont font = ProgramFont::load();  // throws the user's message when missing
        program_ = from_file(require_font().string(), 0, font.name(), FontSource::program);
    }
    return program_;
}

// Fills in what is known of a paragraph font in two stages, each run at most once; the flags are
// set before the lookup, so a font not found is not looked for again.
FontChoice::Candidates& FontChoice::candidates(int font, bool installed) {
    Candidates& c = candidates_[static_cast<std::size_t>(font)];
    const ParagraphFont& f = record_.fonts[static_cast<std::size_t>(font)];
    if (!c.looked) {
        c.looked = true;
        if (auto own = document_font(doc_, f.xref)) {
            fonts_.push_back({std::move(own), FontSource::document, {}});
            c.own = static_cast<int>(fonts_.size()) - 1;
        }
    }
    // Installed fonts are looked for only when the paragraph's own font is not enough.
    if (installed && !c.looked_installed) {
        c.looked_installed = true;
        if (auto family = mu::find_family_font(f.name, f.bold, f.italic)) {
            // Without a PostScript name the paragraph's own name for the font stands in.
            const std::string name = family->postscript_name.empty() ? f.name : family->postscript_name;
            c.family = from_file(family->file, family->index, name, FontSource::family);
        }
        if (auto noto = mu::find_named_family(noto_family(f), f.bold, f.italic))
            c.noto = from_file(noto->file, noto->index, noto->postscript_name, FontSource::noto);
        // When both lookups led to the same file and face, from_file gave the same index; dropping
        // one avoids trying that font twice.
        if (c.noto == c.family)
            c.noto = -1;
    }
    return c;
}

int FontChoice::own(int font) {
    if (font < 0 || static_cast<std::size_t>(font) >= record_.fonts.size())
        return -1;
    // Passing false keeps this from searching the installed fonts.
    return candidates(font, false).own;
}

// The reverse of own(), over fonts already looked up; it loads nothing.
int FontChoice::paragraph_font(int index) const {
    for (std::size_t f = 0; f < candidates_.size(); ++f)
        if (candidates_[f].looked && candidates_[f].own == index)
            return static_cast<int>(f);
    return -1;
}

int FontChoice::own_font(int run, const std::u32string& characters) {
    if (!style_font(run))
        return -1;
    const int own = candidates(record_.runs[static_cast<std::size_t>(run)].font, false).own;
    // All or nothing: one missing character rules the font out for the whole run, so that its
    // letters are not split between two fonts.
    return own >= 0 && has_all(font(own), characters) ? own : -1;
}

int FontChoice::font_for_run(int run, const std::u32string& characters) {
    if (const int own = own_font(run, characters); own >= 0)
        return own;
    if (style_font(run)) {
        const Candidates& c = candidates(record_.runs[static_cast<std::size_t>(run)].font, true);
        // The candidate is not checked against the characters; font_for_char fills its gaps one by
        // one. If the own font has "a" but not "ğ", a run with both gets the family font for both,
        // when one is installed.
        for (int candidate : {c.family, c.noto})
            if (candidate >= 0)
                return candidate;
    }
    return program();
}

int FontChoice::font_for_char(int run, int chosen, char32_t c) {
    if (chosen >= 0 && font(chosen).has(c))
        return chosen;
    std::vector<int> order;
    const ParagraphFont* style = style_font(run);
    if (style) {
        const Candidates& k = candidates(record_.runs[static_cast<std::size_t>(run)].font, true);
        // The paragraph's own font is not in the list: it is used only when it is the chosen one.
        order = {k.family, k.noto};
    }
    order.push_back(program());
    for (int candidate : order)
        if (candidate >= 0 && font(candidate).has(c))
            return candidate;
    // Without a style all three are false.
    const bool bold = style && style->bold;
    const bool italic = style && style->italic;
    const bool serif = style && style->serif;
    if (auto covering = mu::find_font_with(c, bold, italic, serif)) {
        const int found = from_file(covering->file, covering->index, covering->postscript_name, FontSource::coverage);
        // Checked again on the loaded font, since the index may be -1 or the font may lack the
        // character after all.
        if (found >= 0 && font(found).has(c))
            return found;
    }
    // The caller decides what this means: the layout throws for a letter, but for a hyphen it only
    // gives up the break.
    return -1;
}

}  // namespace velumo::engine
