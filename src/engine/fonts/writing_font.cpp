/*
 * Offers two kinds of font for setting characters behind one interface: a font already in the
 * document, and a font program embedded when it is first needed. Callers ask has() first, then
 * take the drawing bytes from code(), positions from advance() and kerning(), and the PDF font
 * from object(), which font_resource_name() enters in a page's resources. A document font reads
 * its character map once when built and remembers the answer for each character asked about. A
 * file font leaves the document alone until object() runs, which embeds the program and refills an
 * earlier copy if a page has one. The mark on the embedded font file ties embedding, that search
 * and is_embedded_whole() together.
 */
#include "writing_font.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "font_kerning.h"
#include "mupdf/error.h"
#include "text_writer.h"

namespace velumo::engine {

namespace {

// The mark the program puts on the font programs it embeds for page text, so that a later
// edit finds its copy again and a save cuts it down.
const char* const EMBEDDED_KEY = "VelumoEmbedded";

// Recognises a subset prefix of six capitals and a plus sign, as in "ABCDEF+Serif". At least one
// character must follow the plus, so "ABCDEF+" alone is not tagged.
bool tagged(const std::string& name) {
    return name.size() > 7 && name[6] == '+' &&
           std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Cuts the first seven characters off a tagged name, so "ABCDEF+Serif" gives "Serif". A null name
// becomes an empty string.
std::string untagged(const char* name) {
    const std::string n = name ? name : "";
    return tagged(n) ? n.substr(7) : n;
}

// Writes with the glyphs a document font already holds, so it can offer only characters that the
// font's map names and its program still draws. It owns one reference to the descriptor.
class DocumentFont final : public WritingFont {
public:
    // Takes over the caller's reference to desc. The code length, bytes, must be set before
    // read_codes() runs, as it limits the codes that are looked up.
    DocumentFont(pdf_document* doc, mu::ObjHolder object, pdf_font_desc* desc, int bytes)
        : doc_(doc), object_(std::move(object)), desc_(desc), bytes_(bytes) {
        name_ = untagged(mu::call(
            [&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, object_.get(), PDF_NAME(BaseFont)); }));
        read_codes();
    }
    ~DocumentFont() override {
        pdf_font_desc* desc = desc_;
        mu::call_quietly_in(mu::current_context(), [desc](fz_context* ctx) noexcept { pdf_drop_font(ctx, desc); });
    }
    // A copy would drop the same descriptor reference a second time.
    DocumentFont(const DocumentFont&) = delete;
    DocumentFont& operator=(const DocumentFont&) = delete;

    bool has(char32_t c) const override { return known(c).cid >= 0; }

    // Ask has() first: without a code the cid is -1, which would come out as 0xFF bytes. Two-byte
    // codes go high byte first, so cid 0x0123 gives the bytes 01 23.
    std::string code(char32_t c) const override {
        const int cid = known(c).cid;
        std::string out;
        if (bytes_ == 2)
            out += static_cast<char>((cid >> 8) & 0xFF);
        out += static_cast<char>(cid & 0xFF);
        return out;
    }

    double advance(char32_t c) const override { return known(c).advance; }

    // Turns each character into a glyph id, one entry per character so that both sequences share
    // their indexes, and leaves the adjustments to Kerning, which is built from the embedded
    // program on first use.
    std::vector<double> kerning(std::u32string_view text) const override {
        if (!kerning_)
            kerning_ = std::make_unique<Kerning>(program(), 0);
        std::vector<int> glyphs;
        pdf_font_desc* desc = desc_;
        for (char32_t c : text) {
            const int cid = known(c).cid;
            glyphs.push_back(mu::call([&](fz_context* ctx) noexcept { return pdf_font_cid_to_gid(ctx, desc, cid); }));
        }
        return kerning_->adjustments(text, glyphs);
    }

    const std::string& name() const override { return name_; }
    pdf_obj* object() override { return object_.get(); }
    bool reused() const override { return true; }

private:
    // The embedded font program; nothing for a font the document does not embed, which MuPDF
    // draws with a stand-in of its own.
    std::string_view program() const {
        const fz_font* font = desc_->font;
        if (!desc_->is_embedded || !font || !font->buffer)
            return {};
        // The view borrows MuPDF's buffer, so it is valid only while the descriptor is held.
        return {reinterpret_cast<const char*>(font->buffer->data), font->buffer->len};
    }

    // Every code whose character map gives one character, first code first. Only the codes the
    // map's ranges name are looked up: a two-byte font has 65536 codes and uses a few hundred.
    void read_codes() {
        pdf_font_desc* desc = desc_;
        const unsigned last = bytes_ == 1 ? 255 : 65535;
        auto add = [&](unsigned cid, int ucs) {
            // Zero means no character and U+FFFD is the replacement character; neither tells what
            // the code draws.
            if (ucs > 0 && ucs != 0xFFFD)
                candidates_.emplace(static_cast<char32_t>(ucs), static_cast<int>(cid));
        };
        // Without a ToUnicode map the descriptor's own table, indexed by code, is used, bounded by
        // its length.
        if (!desc->to_unicode) {
            for (unsigned cid = 0; cid <= last && cid < desc->cid_to_ucs_len; ++cid)
                add(cid, desc->cid_to_ucs[cid]);
            return;
        }
        std::vector<unsigned> codes;
        auto named = [&](unsigned low, unsigned high) {
            // The upper end is clamped to the largest code the font can write, so a range reaching
            // past it in a one-byte font stops at 255.
            for (unsigned cid = low; cid <= std::min(high, last); ++cid)
                codes.push_back(cid);
        };
        // A map may build on another through usecmap, so the ranges of the whole chain are
        // collected.
        for (const pdf_cmap* map = desc->to_unicode; map; map = map->usecmap) {
            for (int i = 0; i < map->rlen; ++i)
                named(map->ranges[i].low, map->ranges[i].high);
            for (int i = 0; i < map->xlen; ++i)
                named(map->xranges[i].low, map->xranges[i].high);
            // An entry here covers a single code that stands for several characters, so low serves
            // as both ends.
            for (int i = 0; i < map->mlen; ++i)
                named(map->mranges[i].low, map->mranges[i].low);
        }
        // Ranges of chained maps can overlap; without this a code could be entered twice as a
        // candidate.
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        for (unsigned cid : codes) {
            int out[PDF_MRANGE_CAP];
            // Only a result of exactly one character counts. A ligature code that maps to "f" and
            // "i" cannot be used to write either of them alone.
            if (pdf_lookup_cmap_full(desc->to_unicode, cid, out) == 1)
                add(cid, out[0]);
        }
    }

    struct Known {
        int cid;         // the code that draws c with a glyph the font holds, or -1
        double advance;  // in units of the font size; 0 without a code
    };
    // Answers has(), code() and advance() from one lookup per character, and remembers failures
    // too. The reference stays valid as more characters are added, because an unordered_map does
    // not move its elements.
    const Known& known(char32_t c) const {
        auto it = checked_.find(c);
        if (it != checked_.end())
            return it->second;
        const int cid = usable(c);
        pdf_font_desc* desc = desc_;
        // MuPDF gives widths in thousandths of the font size: 500 becomes 0.5, which is 6 points
        // at size 12.
        const double advance =
            cid < 0 ? 0
                    : mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_hmtx(ctx, desc, cid).w; }) / 1000.0;
        return checked_.emplace(c, Known{cid, advance}).first->second;
    }

    // A subset keeps glyph slots it emptied; only a space may have no outline.
    int usable(char32_t c) const {
        int found = -1;
        auto [from, to] = candidates_.equal_range(c);
        pdf_font_desc* desc = desc_;
        // Several codes may stand for one character; the search ends at the first whose glyph can
        // be drawn.
        for (auto it = from; it != to && found < 0; ++it) {
            const int cid = it->second;
            const bool shown = mu::call([&](fz_context* ctx) noexcept {
                const int gid = pdf_font_cid_to_gid(ctx, desc, cid);
                // Glyph 0 is the font's missing-glyph shape, so a code leading there cannot draw
                // the character.
                if (gid <= 0)
                    return false;
                if (c == U' ')
                    return true;
                return !fz_is_empty_rect(fz_bound_glyph(ctx, desc->font, gid, fz_identity));
            });
            if (shown)
                found = cid;
        }
        return found;
    }

    pdf_document* doc_;
    mu::ObjHolder object_;
    pdf_font_desc* desc_;
    // 2 for a Type0 font with Identity-H, 1 for a simple font.
    int bytes_;
    std::string name_;
    std::unordered_multimap<char32_t, int> candidates_;
    // Filled from const methods, so even read-only calls change the object, and threads sharing it
    // would need a lock.
    mutable std::unordered_map<char32_t, Known> checked_;
    mutable std::unique_ptr<Kerning> kerning_;
};

// Looks in the first descendant, where a Type0 font keeps its descriptor: FontFile2 holds TrueType
// data, FontFile3 the other formats. The result is borrowed from the document, and null when
// neither is there.
pdf_obj* font_file_of(fz_context* ctx, pdf_obj* font) {
    pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
    pdf_obj* file = pdf_dict_getp(ctx, descendant, "FontDescriptor/FontFile2");
    return file ? file : pdf_dict_getp(ctx, descendant, "FontDescriptor/FontFile3");
}

// Only the presence of the key is tested, not its value. It sits on the font file stream and not
// on the font dictionary, so replacing the descendant fonts brings the mark along.
bool is_marked(pdf_obj* font) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)) &&
               pdf_dict_gets(ctx, font_file_of(ctx, font), EMBEDDED_KEY) != nullptr;
    });
}

// The program's earlier copy of the named font among the pages' fonts, or null.
pdf_obj* earlier_copy(pdf_document* doc, const ProgramFont& font) {
    // Pages are walked in order and the first match wins. Fonts used only inside XObject resources
    // are not seen. The result is borrowed from the document.
    const int pages = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int i = 0; i < pages; ++i) {
        pdf_obj* fonts = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc, i);
            // Resources may be inherited from a parent node of the page tree.
            return pdf_dict_get(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), PDF_NAME(Font));
        });
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, fonts); });
        for (int k = 0; k < n; ++k) {
            pdf_obj* candidate = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_val(ctx, fonts, k); });
            const std::string base = untagged(mu::call(
                [&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, candidate, PDF_NAME(BaseFont)); }));
            // Names are compared without the subset prefix, since a copy that was cut down may
            // carry one. A marked copy is accepted in that state; an unmarked one must hold the
            // whole program.
            if (base == font.name() && (is_marked(candidate) || is_program_font(candidate, font)))
                return candidate;
        }
    }
    return nullptr;
}

// MuPDF writes a character beyond the Basic Multilingual Plane (math letters such as U+1D456) into
// a ToUnicode map as five hex digits, which readers take for another character. The map is written
// again with such characters as UTF-16 surrogate pairs.
std::string utf16_hex(unsigned long ucs) {
    char hex[32];
    if (ucs < 0x10000) {
        std::snprintf(hex, sizeof hex, "<%04lX>", ucs);
    } else {
        // For U+1D456, v is 0xD456: its upper bits, 0x35, give D835 and its lower ten, 0x56, give
        // DC56, so the result is <D835DC56>.
        const unsigned long v = ucs - 0x10000;
        std::snprintf(hex, sizeof hex, "<%04lX%04lX>", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    }
    return hex;
}

// Reads the map as blank-separated tokens, collects its code and character pairs, and writes a new
// map from them. Returns an empty string when no token is wide enough to need it.
std::string corrected_to_unicode(const std::string& map) {
    std::vector<std::pair<unsigned long, unsigned long>> pairs;  // code, character
    bool wide = false;
    std::istringstream in(map);
    std::string token;
    enum { none, chars, ranges } section = none;
    std::vector<unsigned long> values;
    while (in >> token) {
        if (token == "beginbfchar" || token == "beginbfrange") {
            section = token == "beginbfchar" ? chars : ranges;
            values.clear();
            continue;
        }
        if (token == "endbfchar" || token == "endbfrange") {
            section = none;
            continue;
        }
        // Skips everything but hex strings inside a bfchar or bfrange section, so entry counts and
        // the codespace range never reach the values.
        if (section == none || token.size() < 3 || token.front() != '<' || token.back() != '>')
            continue;
        // Four digits and two brackets make six characters, so <0041> passes while <1D456>, with
        // seven, sets the flag.
        wide = wide || token.size() > 6;
        values.push_back(std::stoul(token.substr(1, token.size() - 2), nullptr, 16));
        if (section == chars && values.size() == 2) {
            pairs.emplace_back(values[0], values[1]);
            values.clear();
        } else if (section == ranges && values.size() == 3) {
            // A range gives its first character and counts up: <0005> <0007> <1D456> becomes 5 to
            // U+1D456, 6 to U+1D457 and 7 to U+1D458.
            for (unsigned long code = values[0]; code <= values[1]; ++code)
                pairs.emplace_back(code, values[2] + (code - values[0]));
            values.clear();
        }
    }
    if (!wide)
        return {};
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo <</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A CMap section may hold at most 100 entries, so 250 pairs are written as sections of 100,
    // 100 and 50.
    for (std::size_t i = 0; i < pairs.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, pairs.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        char code[8];
        for (std::size_t k = i; k < i + n; ++k) {
            std::snprintf(code, sizeof code, "<%04lX>", pairs[k].first);
            out += std::string(code) + ' ' + utf16_hex(pairs[k].second) + '\n';
        }
        out += "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void correct_to_unicode(pdf_document* doc, pdf_obj* font) {
    pdf_obj* stream = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, font, PDF_NAME(ToUnicode)); });
    if (!stream)
        return;
    auto data =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
    unsigned char* bytes = nullptr;
    const std::size_t size =
        mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, data.get(), &bytes); });
    const std::string corrected = corrected_to_unicode(std::string(reinterpret_cast<const char*>(bytes), size));
    if (corrected.empty())
        return;
    auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(corrected.data()),
                                              corrected.size());
    }));
    // The stream is replaced under its own object number, so the font's ToUnicode entry needs no
    // change. The final 0 says the data is not compressed.
    mu::call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, doc, stream, buffer.get(), 0); });
}

// Writes with a font program from outside the document. Measuring and encoding need only the
// program, so text can be laid out before anything is embedded.
class FileFont final : public WritingFont {
public:
    FileFont(pdf_document* doc, ProgramFont font) : doc_(doc), font_(std::move(font)) {}

    // A space is accepted without asking the font.
    bool has(char32_t c) const override { return c == U' ' || font_.has(c); }
    std::string code(char32_t c) const override {
        // With Identity-H the code is the glyph id itself, always two bytes, high byte first.
        const int id = font_.glyph_id(c);
        return {static_cast<char>((id >> 8) & 0xFF), static_cast<char>(id & 0xFF)};
    }
    // Measured at size 1, so the result is in units of the font size, as it is for a document
    // font.
    double advance(char32_t c) const override { return font_.advance(c, 1); }
    std::vector<double> kerning(std::u32string_view text) const override {
        if (!kerning_) {
            const fz_buffer* data = font_.raw()->buffer;
            // The face index matters for a font collection, where one file holds several faces.
            kerning_ = std::make_unique<Kerning>(
                data ? std::string_view(reinterpret_cast<const char*>(data->data), data->len) : std::string_view(),
                font_.index());
        }
        std::vector<int> glyphs;
        for (char32_t c : text)
            glyphs.push_back(font_.glyph_id(c));
        return kerning_->adjustments(text, glyphs);
    }
    const std::string& name() const override { return font_.name(); }
    bool reused() const override { return false; }

    // The first call embeds and changes the document; later ones return the same object. If
    // embedding throws, object_ stays empty and the next call tries again. The caller gets a
    // borrowed pointer.
    pdf_obj* object() override {
        if (!object_)
            object_ = embed();
        return object_.get();
    }

private:
    // Adds the whole program, marks its file and corrects its character map before looking for an
    // earlier copy, because a refill takes over these finished parts.
    mu::ObjHolder embed() {
        fz_font* f = font_.raw();
        pdf_document* doc = doc_;
        auto whole =
            mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_cid_font(ctx, doc, f); }));
        mu::call([&](fz_context* ctx) noexcept {
            pdf_dict_puts(ctx, font_file_of(ctx, whole.get()), EMBEDDED_KEY, PDF_TRUE);
        });
        correct_to_unicode(doc, whole.get());
        pdf_obj* earlier = earlier_copy(doc, font_);
        // Either no page has a copy, or the search found the very font just added; there is
        // nothing to refill.
        if (!earlier || earlier == whole.get())
            return whole;
        // The earlier copy, cut down by a save, takes the whole program back: the page text
        // drawn with it keeps its glyph ids.
        pdf_obj* from = whole.get();
        mu::call([&](fz_context* ctx) noexcept {
            // DescendantFonts brings the font file and widths, ToUnicode the full character map,
            // and BaseFont the name without a subset prefix. The earlier object keeps its number,
            // so the pages' references still reach it.
            for (pdf_obj* key : {PDF_NAME(DescendantFonts), PDF_NAME(ToUnicode), PDF_NAME(BaseFont)})
                pdf_dict_put(ctx, earlier, key, pdf_dict_get(ctx, from, key));
            // MuPDF keeps loaded fonts in its store by object; without this it could go on using
            // the cut-down version.
            pdf_purge_object_from_store(ctx, doc, pdf_to_num(ctx, earlier));
        });
        // The pointer is only borrowed from the document, so a reference of its own is taken for
        // the caller.
        return mu::ObjHolder::keep(earlier);
    }

    pdf_document* doc_;
    ProgramFont font_;
    mu::ObjHolder object_;
    mutable std::unique_ptr<Kerning> kerning_;
};

}  // namespace

// Returns null, not an error, when the font cannot be written with: a number that is not positive,
// an unsuitable kind, or a failure while MuPDF loads it. Callers must test the result.
std::unique_ptr<WritingFont> document_font(pdf_document* doc, int xref) {
    if (xref <= 0)
        return nullptr;
    struct Kind {
        int type3;
        int type0;
        int identity;
    };
    try {
        auto object = mu::ObjHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, doc, xref, 0); }));
        const Kind kind = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* subtype = pdf_dict_get(ctx, object.get(), PDF_NAME(Subtype));
            pdf_obj* encoding = pdf_dict_get(ctx, object.get(), PDF_NAME(Encoding));
            return Kind{pdf_name_eq(ctx, subtype, PDF_NAME(Type3)), pdf_name_eq(ctx, subtype, PDF_NAME(Type0)),
                        pdf_name_eq(ctx, encoding, PDF_NAME(Identity_H))};
        });
        // Type3 glyphs are drawn by content streams and have no font program to check.
        // DocumentFont writes the cid as the code, which holds for a Type0 font only under
        // Identity-H.
        if (kind.type3 || (kind.type0 && !kind.identity))
            return nullptr;
        pdf_obj* obj = object.get();
        pdf_font_desc* desc = mu::call([&](fz_context* ctx) noexcept { return pdf_load_font(ctx, doc, nullptr, obj); });
        return std::make_unique<DocumentFont>(doc, std::move(object), desc, kind.type0 ? 2 : 1);
    } catch (const mu::Error&) {
        return nullptr;
    }
}

std::unique_ptr<WritingFont> file_font(pdf_document* doc, ProgramFont font) {
    return std::make_unique<FileFont>(doc, std::move(font));
}

// A marked font counts as whole while its name has no subset prefix: "Serif" passes,
// "ABCDEF+Serif" does not.
bool is_embedded_whole(pdf_obj* font_object) {
    const char* name =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, font_object, PDF_NAME(BaseFont)); });
    return is_marked(font_object) && !tagged(name ? name : "");
}

// Returns the name under which the page can use the font, adding an entry only when the same
// object is not there yet.
std::string font_resource_name(pdf_page* page, pdf_obj* font_object, const std::string& base) {
    pdf_obj* fonts = mu::call([&](fz_context* ctx) noexcept {
        // When the resources are inherited, the shared dictionary is the one that gets the entry,
        // so other pages under the same parent see it too. A page with none gets its own.
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Resources));
        if (!resources)
            resources = pdf_dict_put_dict(ctx, page->obj, PDF_NAME(Resources), 2);
        pdf_obj* dict = pdf_dict_get(ctx, resources, PDF_NAME(Font));
        if (!dict)
            dict = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
        return dict;
    });
    const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, font_object); });
    const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, fonts); });
    for (int i = 0; i < n; ++i) {
        const char* key = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* value = pdf_dict_get_val(ctx, fonts, i);
            // Object numbers are compared, because separate references to one object can be
            // different pointers. A direct dictionary never matches.
            return pdf_is_indirect(ctx, value) && pdf_to_num(ctx, value) == num
                       ? pdf_to_name(ctx, pdf_dict_get_key(ctx, fonts, i))
                       : nullptr;
        });
        if (key)
            return key;
    }
    // Tries the base name, then the base with 1, 2 and so on: if "F" and "F1" are taken, the font
    // becomes "F2".
    for (int attempt = 0;; ++attempt) {
        const std::string name = attempt == 0 ? base : base + std::to_string(attempt);
        const char* key = name.c_str();
        const bool placed = mu::call([&](fz_context* ctx) noexcept {
            // A taken name is never overwritten, since existing content may draw with the font it
            // stands for.
            if (pdf_dict_gets(ctx, fonts, key))
                return false;
            pdf_dict_puts(ctx, fonts, key, font_object);
            return true;
        });
        if (placed)
            return name;
    }
}

}  // namespace velumo::engine
