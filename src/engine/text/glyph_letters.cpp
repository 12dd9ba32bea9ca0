/*
 * Reads a page's text and, when some glyph came out without a letter, reads it a second time with
 * better letter tables in place. Between the two passes the fonts reachable from the page's
 * resources are gathered, a replacement cid_to_ucs table is built for those where a letter can be
 * found, and LentLetters puts it into MuPDF's own font descriptor. That descriptor is the shared
 * state: the tables must stay lent until the second pass is done, and the LentLetters destructors
 * then put MuPDF's tables back. A page without unnamed glyphs takes one pass and leaves its fonts
 * untouched.
 */
#include "glyph_letters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "mupdf/error.h"

namespace velumo::engine {

namespace {

constexpr int REPLACEMENT = 0xFFFD;
// Deep enough for forms inside forms inside patterns; a loop of references ends here too.
constexpr int MAX_RESOURCE_DEPTH = 8;
// Bounds the character ids in a lent table and, in letters_by_glyph, the code points and glyph
// ids, which are kept in 16 bits.
constexpr int MAX_CIDS = 0x10000;

bool names_no_letter(int c) { return c == REPLACEMENT || (c >= 0 && c < 0x20); }

// Tab, line feed and carriage return are white space, so they do not trigger the second pass.
bool has_unnamed_glyphs(const fz_stext_page* text) {
    for (const fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next)
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
                if (names_no_letter(ch->c) && ch->c != '\t' && ch->c != '\n' && ch->c != '\r')
                    return true;
    }
    return false;
}

mu::STextPageHolder extract(pdf_page* page, int flags) {
    return mu::STextPageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        fz_stext_options options{};
        options.flags = flags;
        return fz_new_stext_page_from_page(ctx, &page->super, &options);
    }));
}

// Empty input, more than six digits or a character that is no hex digit gives no value. Six digits
// reach at most 0xFFFFFF, so the sum cannot overflow; "0041" gives 4 * 16 + 1 = 65.
std::optional<char32_t> hex_value(const std::string& digits) {
    if (digits.empty() || digits.size() > 6)
        return std::nullopt;
    char32_t value = 0;
    for (char c : digits) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<char32_t>(d);
    }
    return value;
}

// The resources are kept beside the font because pdf_load_font takes both.
struct FontUse {
    pdf_obj* resources;  // borrowed from the page
    pdf_obj* font;
};

// Every font the page's content can draw with: its own resources, those of its forms and tiling
// patterns, and those of Type 3 glyphs, each font once.
void collect_fonts(pdf_obj* resources, int depth, std::vector<pdf_obj*>& seen, std::vector<FontUse>& fonts) {
    // Visited resources are recognised by pointer, which ends a form that leads back to itself and
    // saves walking shared resources again.
    if (!resources || depth > MAX_RESOURCE_DEPTH || std::find(seen.begin(), seen.end(), resources) != seen.end())
        return;
    seen.push_back(resources);
    for (pdf_obj* kind : {PDF_NAME(Font), PDF_NAME(XObject), PDF_NAME(Pattern)}) {
        pdf_obj* dict = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, resources, kind); });
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, dict); });
        for (int i = 0; i < n; ++i) {
            struct Entry {
                pdf_obj* value;
                pdf_obj* inner_resources;
            };
            const Entry entry = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* value = pdf_dict_get_val(ctx, dict, i);
                return Entry{value, pdf_dict_get(ctx, value, PDF_NAME(Resources))};
            });
            if (!entry.value)
                continue;
            if (kind == PDF_NAME(Font)) {
                const bool known = std::any_of(fonts.begin(), fonts.end(),
                                               [&](const FontUse& use) { return use.font == entry.value; });
                if (!known)
                    fonts.push_back({resources, entry.value});
            }
            // Fonts are followed as well, since a Type 3 font can have /Resources for its glyphs.
            // An entry without any passes null, which returns at once.
            collect_fonts(entry.inner_resources, depth + 1, seen, fonts);
        }
    }
}

// The letter MuPDF's interpreter gives a character id of the font, as it picks it.
int mupdf_letter(const pdf_font_desc* desc, int cid) {
    int letters[8] = {};
    int count = desc->to_unicode ? pdf_lookup_cmap_full(desc->to_unicode, static_cast<unsigned>(cid), letters) : 0;
    // A ToUnicode value from 8 to 13 reads as a space, so 9 gives ' '. Other control codes (below
    // 32, or 127 to 159) count as unmapped, so a value of 3 falls through to cid_to_ucs.
    if (count == 1 && letters[0] >= 8 && letters[0] <= 13)
        return ' ';
    if (count == 1 && (letters[0] < 32 || (letters[0] >= 127 && letters[0] < 160)))
        count = 0;
    if (count == 0 && static_cast<std::size_t>(cid) < desc->cid_to_ucs_len) {
        letters[0] = desc->cid_to_ucs[cid];
        count = 1;
    }
    // A 0 in cid_to_ucs means no letter. Where ToUnicode gives several letters the first is
    // returned, which is enough to tell that the id is named.
    return count == 0 || (count == 1 && letters[0] == 0) ? REPLACEMENT : letters[0];
}

// The glyph names of a simple font's /Encoding /Differences, by code.
std::array<std::string, 256> difference_names(pdf_obj* font) {
    std::array<std::string, 256> names;
    pdf_obj* differences = mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(Encoding)), PDF_NAME(Differences));
    });
    const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, differences); });
    // An integer sets the code and the names after it take consecutive codes: [39 /quotesingle /a
    // 65 /B] names 39, 40 and 65. Names whose code falls outside 0 to 255 are dropped, which keeps
    // the index inside the array.
    int code = 0;
    for (int i = 0; i < n; ++i) {
        struct Item {
            bool is_code;
            int code;
            const char* name;
        };
        const Item item = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* o = pdf_array_get(ctx, differences, i);
            return Item{pdf_is_int(ctx, o) != 0, pdf_to_int(ctx, o),
                        pdf_is_name(ctx, o) ? pdf_to_name(ctx, o) : nullptr};
        });
        if (item.is_code)
            code = item.code;
        else if (item.name && code >= 0 && code < 256)
            names[static_cast<std::size_t>(code++)] = item.name;
    }
    return names;
}

// The font program's own name for a glyph, when it has names (MuPDF writes the glyph's number
// for a program without them).
std::string program_glyph_name(fz_font* font, int gid) {
    // Starts zeroed, so a font without a FreeType face gives an empty name.
    std::array<char, 64> name{};
    mu::call([&](fz_context* ctx) noexcept {
        if (fz_font_ft_face(ctx, font))
            fz_get_glyph_name(ctx, font, gid, name.data(), static_cast<int>(name.size()));
    });
    const std::string result(name.data());
    return result == std::to_string(gid) ? std::string() : result;
}

bool private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// The Unicode letters an embedded TrueType program's cmap assigns to its glyphs, by glyph id (0
// where it assigns none). Private-use letters are no letters for a reader.
std::vector<char32_t> letters_by_glyph(fz_font* font) {
    // Allocated before the call: the lambda is noexcept, so a failed allocation inside it would
    // end the program.
    std::vector<std::uint16_t> glyph_of(MAX_CIDS, 0);
    std::uint16_t* out = glyph_of.data();
    const int glyph_count = mu::call([&](fz_context* ctx) noexcept {
        if (!fz_font_ft_face(ctx, font))
            return 0;
        // The font answers from code point to glyph, so the whole range is asked here and turned
        // round below.
        for (int c = 0x20; c < MAX_CIDS; ++c)
            out[c] = static_cast<std::uint16_t>(fz_encode_character(ctx, font, c));
        return font->glyph_count;
    });
    std::vector<char32_t> letters(static_cast<std::size_t>(std::clamp(glyph_count, 0, MAX_CIDS)), 0);
    // Going upwards and keeping the first hit lets the lowest code point win: a glyph shared by
    // U+0020 and U+00A0 is a space. Glyph 0 stands for a missing character and is skipped.
    for (char32_t c = 0x20; c < static_cast<char32_t>(MAX_CIDS); ++c) {
        const std::uint16_t gid = glyph_of[c];
        if (gid == 0 || gid >= letters.size() || letters[gid] != 0 || private_use(c) || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        letters[gid] = c;
    }
    return letters;
}

// The codes a ToUnicode map explicitly maps to no text ("<0003> <>"): glyphs drawn only for their
// shape, such as the pieces of a word whose letters another glyph carries. MuPDF reads them as
// unmapped, so they are looked for here in the map's own text.
std::vector<unsigned> codes_without_text(pdf_obj* font) {
    pdf_obj* map = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, font, PDF_NAME(ToUnicode)); });
    // A font without /ToUnicode, or with a name there such as /Identity-H, has no map text to
    // search.
    if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_stream(ctx, map) != 0; }))
        return {};
    auto buffer =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, map); }));
    unsigned char* data = nullptr;
    const std::size_t size =
        mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<unsigned> codes;
    // Goes through the bfchar sections one after another; one without "endbfchar" runs to the end
    // of the text. Sections of ranges (bfrange) are not read.
    for (std::size_t at = text.find("beginbfchar"); at != std::string::npos; at = text.find("beginbfchar", at)) {
        const std::size_t end = std::min(text.find("endbfchar", at), text.size());
        std::vector<std::string> strings;
        // Takes what stands between angle brackets, so "<0003> <> <0004> <0041>" gives "0003", "",
        // "0004" and "0041": codes at even places, their texts at odd ones.
        for (std::size_t open = text.find('<', at); open < end; open = text.find('<', open + 1)) {
            const std::size_t close = text.find('>', open);
            if (close == std::string::npos || close > end)
                break;
            strings.push_back(text.substr(open + 1, close - open - 1));
            open = close;
        }
        // A code is kept when its text is blank, here 3 but not 4. The bound i + 1 leaves out a
        // last code that has no text after it.
        for (std::size_t i = 0; i + 1 < strings.size(); i += 2)
            if (strings[i + 1].find_first_not_of(" \t\r\n") == std::string::npos)
                if (const auto code = hex_value(strings[i]))
                    codes.push_back(*code);
        at = end;
    }
    return codes;
}

// One font with a table of its own lent to MuPDF: the letters MuPDF found, and the ones found here
// where it found none.
class LentLetters {
public:
    // The table is swapped in the descriptor itself. The loan reaches the extraction because
    // MuPDF's store hands out the same descriptor when the font is loaded again, and desc_ keeps
    // it alive meanwhile.
    LentLetters(mu::FontDescHolder desc, std::vector<unsigned short> letters)
        : desc_(std::move(desc)), letters_(std::move(letters)) {
        pdf_font_desc* d = desc_.get();
        own_ = d->cid_to_ucs;
        own_length_ = d->cid_to_ucs_len;
        d->cid_to_ucs = letters_.data();
        d->cid_to_ucs_len = letters_.size();
    }
    // Moving a vector keeps its buffer, so the pointer lent to MuPDF stays valid while the list in
    // lend_letters grows. The null test in the destructor is for the moved-from object, which must
    // not end the loan.
    LentLetters(LentLetters&&) = default;
    // This body runs before the members are destroyed, so MuPDF has its own table back before
    // letters_ frees the lent one.
    ~LentLetters() {
        if (pdf_font_desc* d = desc_.get()) {
            d->cid_to_ucs = own_;
            d->cid_to_ucs_len = own_length_;
        }
    }

private:
    mu::FontDescHolder desc_;
    std::vector<unsigned short> letters_;  // must outlive the loan: MuPDF reads it while lent
    unsigned short* own_ = nullptr;
    std::size_t own_length_ = 0;
};

// The table to lend a font, or nothing when no letter is found that MuPDF does not know already.
std::optional<std::vector<unsigned short>> found_letters(pdf_font_desc* desc, pdf_obj* font) {
    const bool composite = mu::call([&](fz_context* ctx) noexcept {
        return pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)) != 0;
    });
    // A simple font has one-byte codes, hence 256 ids. A composite font's ids are bounded by its
    // id-to-glyph table or, without one, by its glyph count.
    std::size_t count = 256;
    if (composite)
        count =
            desc->cid_to_gid ? desc->cid_to_gid_len : static_cast<std::size_t>(std::max(0, desc->font->glyph_count));
    count = std::min<std::size_t>(count, MAX_CIDS);

    // The new table replaces MuPDF's whole, so letters already known are copied into it. One above
    // 0xFFFF does not fit and stays 0; it can come only from ToUnicode, which is asked before this
    // table.
    std::vector<unsigned short> letters(count, 0);
    std::vector<int> unnamed;
    for (std::size_t cid = 0; cid < count; ++cid) {
        const int letter = mupdf_letter(desc, static_cast<int>(cid));
        if (names_no_letter(letter))
            unnamed.push_back(static_cast<int>(cid));
        else if (letter <= 0xFFFF)
            letters[cid] = static_cast<unsigned short>(letter);
    }
    // Ids mapped to no text on purpose stay unnamed, or letters that another glyph carries would
    // appear twice.
    const std::vector<unsigned> silent = codes_without_text(font);
    std::erase_if(unnamed, [&](int cid) {
        return std::find(silent.begin(), silent.end(), static_cast<unsigned>(cid)) != silent.end();
    });
    if (unnamed.empty())
        return std::nullopt;

    std::array<std::string, 256> differences;
    if (!composite)
        differences = difference_names(font);
    std::vector<char32_t> by_glyph;
    if (composite)
        by_glyph = letters_by_glyph(desc->font);
    bool found = false;
    // The sources are tried in order and the first letter wins: the program's cmap for composite
    // fonts, the /Differences name for simple ones, then the program's own glyph name.
    for (int cid : unnamed) {
        const int gid = mu::call([&](fz_context* ctx) noexcept { return pdf_font_cid_to_gid(ctx, desc, cid); });
        char32_t letter = 0;
        if (gid >= 0 && static_cast<std::size_t>(gid) < by_glyph.size())
            letter = by_glyph[static_cast<std::size_t>(gid)];
        // The index is in range because the ids of a simple font end at 255.
        if (!letter && !composite && !differences[static_cast<std::size_t>(cid)].empty())
            letter = letter_of_glyph_name(differences[static_cast<std::size_t>(cid)].c_str());
        if (!letter && gid > 0)
            letter = letter_of_glyph_name(program_glyph_name(desc->font, gid).c_str());
        // A letter beyond U+FFFF does not fit the 16-bit table, so its id stays unnamed.
        if (letter && letter <= 0xFFFF) {
            letters[static_cast<std::size_t>(cid)] = static_cast<unsigned short>(letter);
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    return letters;
}

std::vector<LentLetters> lend_letters(pdf_page* page) {
    pdf_document* doc = page->doc;
    std::vector<pdf_obj*> seen;
    std::vector<FontUse> fonts;
    collect_fonts(mu::call([&](fz_context* ctx) noexcept { return pdf_page_resources(ctx, page); }), 0, seen, fonts);
    std::vector<LentLetters> lent;
    for (const FontUse& use : fonts) {
        mu::FontDescHolder desc;
        try {
            desc = mu::FontDescHolder::adopt(
                mu::call([&](fz_context* ctx) noexcept { return pdf_load_font(ctx, doc, use.resources, use.font); }));
        } catch (const mu::Error&) {
            continue;  // a font MuPDF cannot load draws nothing the extraction could name
        }
        // The descriptor is read here before it moves into the loan. A font that gains no letter
        // is let go unchanged.
        if (auto letters = found_letters(desc.get(), use.font))
            lent.emplace_back(std::move(desc), std::move(*letters));
    }
    return lent;
}

// What stands before the first digit is not checked, so "glyph_12" counts as a number, while
// "f_f_i", having no digit, does not.
bool numbers_a_glyph(const std::string& name) {
    // "C0", "g12", "cid123", "index5", "a9": letters and then only digits.
    const auto digits = std::find_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits != name.end() && std::all_of(digits, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

char32_t letter_of_glyph_name(const char* name) {
    std::string base(name ? name : "");
    // Cutting at the first dot turns "a.sc" into "a" and ".notdef" into an empty name, which gives
    // 0 below, as a null name does.
    base = base.substr(0, base.find('.'));
    if (base.size() == 1 && base[0] > 0x20 && base[0] < 0x7F)
        return static_cast<char32_t>(base[0]);
    if (base.empty())
        return 0;
    if (const int agl = fz_unicode_from_glyph_name_strict(base.c_str()); agl > 0)
        return static_cast<char32_t>(agl);
    std::optional<char32_t> coded;
    // After "uni" four digits are read, so "uni00410042" gives its first letter, U+0041. After "u"
    // the whole rest must be hex: "u1F600" gives U+1F600.
    if (base.size() >= 7 && base.starts_with("uni"))
        coded = hex_value(base.substr(3, 4));
    else if (base.size() >= 5 && base[0] == 'u')
        coded = hex_value(base.substr(1));
    // Control codes, surrogates and values above 0x10FFFF are no letters, so "uniD800" ends as 0.
    if (coded && *coded >= 0x20 && *coded <= 0x10FFFF && !(*coded >= 0xD800 && *coded <= 0xDFFF))
        return *coded;
    if (base.find('_') != std::string::npos && !numbers_a_glyph(base)) {
        // Ligature names: "f_f_i"; MuPDF's reading gives the ligature letter.
        const int ligature = fz_unicode_from_glyph_name(base.c_str());
        if (ligature > 0 && ligature != REPLACEMENT)
            return static_cast<char32_t>(ligature);
    }
    return 0;
}

mu::STextPageHolder extract_text_with_letters(pdf_page* page, int flags) {
    mu::STextPageHolder text = extract(page, flags);
    if (!has_unnamed_glyphs(text.get()))
        return text;
    // Must live until the second extraction has returned; the letters are taken back when it goes
    // out of scope, also when that extraction throws.
    const std::vector<LentLetters> lent = lend_letters(page);
    if (lent.empty())
        return text;
    return extract(page, flags);
}

}  // namespace velumo::engine
