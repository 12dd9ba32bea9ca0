/*
 * Puts text on PDF pages: finds or embeds the program font, enters it in the page's resources,
 * builds content operators and appends them as a new stream. write_lines_on_page runs that whole
 * chain for one font and style, while write_glyph_lines_on_page takes ready glyph codes and
 * resource names, so its fonts must be registered on the page beforehand. Both carry layout
 * coordinates through page space to PDF user space. A resource name already taken by something
 * else is left alone and the next numbered name is tried.
 */
#include "text_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/brand.h"

namespace velumo::engine {

namespace {

// A PDF name token; bytes outside the regular characters are written as #xx.
std::string pdf_name(std::string_view name) {
    // "A B#" becomes "/A#20B#23". Reading the bytes as unsigned keeps those above 0x7F positive,
    // so they are escaped as two hex digits.
    std::string out = "/";
    for (unsigned char c : name) {
        const bool regular =
            c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(char(c)) == std::string_view::npos;
        if (regular) {
            out += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "#%02X", c);
            out += escaped;
        }
    }
    return out;
}

// Identity-H reads two bytes per glyph, high byte first: ids 3 and 300 give <0003012C>. The mask
// holds each id to exactly four digits, since a longer one would shift all codes after it.
std::string glyph_string(const std::vector<int>& glyphs) {
    std::string out = "<";
    char hex[8];
    for (int id : glyphs) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(id) & 0xFFFFu);
        out += hex;
    }
    return out + ">";
}

// Matches names such as "ABCDEF+NotoSans". The length is tested first, so name[6] is within the
// string and something follows the plus sign.
bool has_subset_prefix(const char* name) { return name && std::char_traits<char>::length(name) > 7 && name[6] == '+'; }

// Both the search for a registered font and the registration walk this sequence from 0, so they
// must go on sharing it.
std::string resource_name(int attempt) {
    return attempt == 0 ? std::string(brand::FONT_NAME) : brand::FONT_NAME + std::to_string(attempt);
}

// One category of the page's resources (inherited resources included), made when missing.
pdf_obj* page_resource_dict(pdf_page* page, pdf_obj* category) {
    // The result is borrowed from the document. When the resources are inherited, an entry added
    // to them is seen by the other pages that inherit the same dictionary.
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Resources));
        if (!resources)
            resources = pdf_dict_put_dict(ctx, page->obj, PDF_NAME(Resources), 2);
        pdf_obj* entries = pdf_dict_get(ctx, resources, category);
        if (!entries)
            entries = pdf_dict_put_dict(ctx, resources, category, 1);
        return entries;
    });
}

// The program font registered on some page of the document, or null.
pdf_obj* find_registered_font(pdf_document* doc, const ProgramFont& font) {
    const int pages = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int i = 0; i < pages; ++i) {
        pdf_obj* fonts = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc, i);
            return pdf_dict_get(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), PDF_NAME(Font));
        });
        if (!fonts)
            continue;
        // Registration takes the first free name, so the numbered names are filled without gaps
        // and the first missing one ends the search on this page.
        for (int attempt = 0;; ++attempt) {
            const std::string name = resource_name(attempt);
            const char* key = name.c_str();
            pdf_obj* candidate = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, fonts, key); });
            if (!candidate)
                break;
            if (is_program_font(candidate, font))
                return candidate;
        }
    }
    return nullptr;
}

}  // namespace

// A font counts as the program font only if the whole file is embedded: a subset prefix or another
// /Length1 means that glyphs may be gone, and new text could need them.
bool is_program_font(pdf_obj* font_object, const ProgramFont& font) {
    struct Facts {
        int type0;
        int identity;
        const char* base_font;
        const char* descriptor_name;
        std::int64_t file_length;
    };
    // MuPDF's getters return null when asked for a key of a null object, so a simple font without
    // /DescendantFonts runs through to a file length of -1 and is refused below.
    const Facts facts = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font_object, PDF_NAME(DescendantFonts)), 0);
        pdf_obj* descriptor = pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
        pdf_obj* file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2));
        if (!file)
            file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
        return Facts{pdf_name_eq(ctx, pdf_dict_get(ctx, font_object, PDF_NAME(Subtype)), PDF_NAME(Type0)),
                     pdf_name_eq(ctx, pdf_dict_get(ctx, font_object, PDF_NAME(Encoding)), PDF_NAME(Identity_H)),
                     pdf_dict_get_name(ctx, font_object, PDF_NAME(BaseFont)),
                     pdf_dict_get_name(ctx, descriptor, PDF_NAME(FontName)),
                     file ? pdf_dict_get_int64(ctx, file, PDF_NAME(Length1)) : -1};
    });
    return facts.type0 && facts.identity && facts.base_font && font.name() == facts.base_font &&
           !has_subset_prefix(facts.descriptor_name) && facts.file_length >= 0 &&
           static_cast<std::uintmax_t>(facts.file_length) == font.file_size();
}

std::string pdf_number(double value) {
    // Rounding comes before the zero test, so that -0.00001 becomes plain 0. Trailing zeros go
    // afterwards: 12.5 is formatted as "12.5000" and ends as "12.5", 3 as "3".
    double rounded = std::round(value * 10000.0) / 10000.0;
    if (rounded == 0 || !std::isfinite(rounded))
        rounded = 0;  // no "-0", and nothing a reader cannot parse
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 4);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text.empty() ? "0" : text;
}

std::string text_operators(const ProgramFont& font, std::string_view font_name, const std::vector<PlacedLine>& lines,
                           const TextStyle& style, const Affine& to_target) {
    // The q and Q around the text keep its colour and font from reaching whatever is drawn later.
    std::string ops = "q\n";
    ops += pdf_number(style.color[0]) + ' ' + pdf_number(style.color[1]) + ' ' + pdf_number(style.color[2]) + " rg\n";
    ops += "BT\n" + pdf_name(font_name) + ' ' + pdf_number(style.size) + " Tf\n";
    for (const PlacedLine& line : lines) {
        if (line.text.empty())
            continue;
        // Glyph space is y up; layout space is y down.
        const Affine m = Affine{1, 0, 0, -1, line.origin.x, line.origin.y}.then(to_target);
        // Tm replaces the text matrix, so each line is placed independently of the one before. An
        // origin of (72, 100) with a target that maps y to 800 - y gives "1 0 0 1 72 700 Tm".
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
            ops += pdf_number(v) + ' ';
        ops += "Tm\n" + glyph_string(font.glyphs(line.text)) + " Tj\n";
    }
    ops += "ET\nQ\n";
    return ops;
}

mu::ObjHolder embed_program_font(pdf_document* doc, const ProgramFont& font) {
    // The search returns a borrowed object, so keep takes a reference of its own; pdf_add_cid_font
    // returns a new reference, which adopt takes over. Either way the caller owns one.
    if (pdf_obj* registered = find_registered_font(doc, font))
        return mu::ObjHolder::keep(registered);
    fz_font* f = font.raw();
    return mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_cid_font(ctx, doc, f); }));
}

std::string register_font_on_page(pdf_page* page, pdf_obj* font_object) {
    pdf_obj* fonts = page_resource_dict(page, PDF_NAME(Font));
    // Stops at a free name or at one that already points to this font object, so writing to a page
    // twice reuses the entry. A direct object has no number to compare and counts as a different
    // font.
    for (int attempt = 0;; ++attempt) {
        const std::string name = resource_name(attempt);
        const char* key = name.c_str();
        const int placed = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* existing = pdf_dict_gets(ctx, fonts, key);
            if (!existing) {
                pdf_dict_puts(ctx, fonts, key, font_object);
                return 1;
            }
            return pdf_is_indirect(ctx, existing) && pdf_to_num(ctx, existing) == pdf_to_num(ctx, font_object) ? 1 : 0;
        });
        if (placed)
            return name;
    }
}

std::string register_opacity_on_page(pdf_page* page, double opacity) {
    pdf_obj* states = page_resource_dict(page, PDF_NAME(ExtGState));
    // Narrowed to float because MuPDF reads reals back as float: a double 0.3 would not equal its
    // stored value, and each call would add another state.
    const float alpha = static_cast<float>(opacity);
    for (int attempt = 0;; ++attempt) {
        const std::string name = "velumo_opacity" + (attempt == 0 ? std::string() : std::to_string(attempt));
        const char* key = name.c_str();
        const int placed = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* existing = pdf_dict_gets(ctx, states, key);
            // An existing state is reused only when fill (ca) and stroke (CA) opacity both match;
            // otherwise the next name is tried.
            if (existing)
                return pdf_dict_get_real(ctx, existing, PDF_NAME(ca)) == alpha &&
                               pdf_dict_get_real(ctx, existing, PDF_NAME(CA)) == alpha
                           ? 1
                           : 0;
            pdf_obj* state = pdf_dict_puts_dict(ctx, states, key, 3);
            pdf_dict_put(ctx, state, PDF_NAME(Type), PDF_NAME(ExtGState));
            pdf_dict_put_real(ctx, state, PDF_NAME(ca), alpha);
            pdf_dict_put_real(ctx, state, PDF_NAME(CA), alpha);
            return 1;
        });
        if (placed)
            return name;
    }
}

// Old content ends up between q and Q, so a matrix or colour it leaves set does not touch the new
// operators. Streams A and B become [q, A, B, Q + operators]; the old streams are referenced, not
// rewritten. A page without content gets just the two new streams.
void append_page_content(pdf_page* page, std::string_view operators) {
    pdf_document* doc = page->doc;
    auto stream_of = [&](std::string_view text) {
        auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()),
                                                  text.size());
        }));
        return mu::ObjHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_add_stream(ctx, doc, buffer.get(), nullptr, 0); }));
    };
    auto head = stream_of("q\n");
    auto tail = stream_of("Q\n" + std::string(operators));
    auto contents =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_array(ctx, doc, 4); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* old = pdf_dict_get(ctx, page->obj, PDF_NAME(Contents));
        pdf_array_push(ctx, contents.get(), head.get());
        if (pdf_is_array(ctx, old)) {
            for (int i = 0, n = pdf_array_len(ctx, old); i < n; ++i)
                pdf_array_push(ctx, contents.get(), pdf_array_get(ctx, old, i));
        } else if (old) {
            pdf_array_push(ctx, contents.get(), old);
        }
        pdf_array_push(ctx, contents.get(), tail.get());
        // Comes last because replacing /Contents may free the old array, whose entries must have
        // been taken over by then.
        pdf_dict_put(ctx, page->obj, PDF_NAME(Contents), contents.get());
    });
}

namespace {

// Appends the bytes to a TJ array as hex, joining them to a string that ends the array.
void append_hex_string(std::string& array, std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // "<0003>" followed by the bytes 00 41 becomes "<00030041>". After a shift the array ends in a
    // space, so a new string is opened.
    if (!array.empty() && array.back() == '>')
        array.pop_back();
    else
        array += '<';
    for (unsigned char b : bytes) {
        array += digits[b >> 4];
        array += digits[b & 0xF];
    }
    array += '>';
}

// pdf_page_transform maps user space to MuPDF's page space, with y down and the page rotation
// applied; the inverse leads back to the coordinates that content streams use.
Affine page_to_user(pdf_page* page) {
    const fz_matrix ctm = mu::call([&](fz_context* ctx) noexcept {
        fz_matrix m;
        pdf_page_transform(ctx, page, nullptr, &m);
        return m;
    });
    return Affine{ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f}.inverted();
}

}  // namespace

std::string glyph_line_operators(const std::vector<std::string>& font_names, const std::vector<GlyphLine>& lines,
                                 const Affine& to_target) {
    std::string ops = "q\nBT\n";
    // The glyph written last, whose font, size, colour and rise are in force. It carries over from
    // line to line because Tm leaves these settings alone, and it points into lines, which must
    // not change meanwhile.
    const PlacedGlyph* state = nullptr;
    for (const GlyphLine& line : lines) {
        if (line.glyphs.empty())
            continue;
        const Affine m = Affine{1, 0, 0, -1, line.origin.x, line.origin.y}.then(to_target);
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
            ops += pdf_number(v) + ' ';
        ops += "Tm\n";
        // Shifts are written once they add up to half a thousandth of an em: the producer's
        // advances kept for unchanged words differ from the font's widths by float noise, and a
        // number after every glyph would double the stream for nothing a reader can see.
        std::string array;
        double owed = 0;  // points not yet written
        auto pay = [&](double size, double least) {
            // TJ numbers are thousandths of the font size and are subtracted from the position,
            // hence the minus: 0.3 points owed at size 12 give -25. A shift of 0.005 points is
            // 0.42 units and waits; a second one makes 0.83 and is written.
            const double units = -owed * 1000 / size;
            if (std::fabs(units) >= least) {
                array += ' ';
                array += pdf_number(units);
                array += ' ';
                owed = 0;
            }
        };
        // Has to run before any operator that changes the state, as the collected glyphs belong to
        // the old one and the debt is measured in its size. The lower limit writes out remainders
        // that pay() left waiting, so the next run starts in the right place.
        auto flush = [&] {
            if (state)
                pay(state->size, 0.01);
            owed = 0;
            if (!array.empty())
                ops += "[" + array + "] TJ\n";
            array.clear();
        };
        for (const PlacedGlyph& g : line.glyphs) {
            if (!state || state->font != g.font || state->size != g.size) {
                flush();
                ops += pdf_name(font_names[static_cast<std::size_t>(g.font)]) + ' ' + pdf_number(g.size) + " Tf\n";
            }
            if (!state || state->color != g.color) {
                flush();
                ops += pdf_number(g.color[0]) + ' ' + pdf_number(g.color[1]) + ' ' + pdf_number(g.color[2]) + " rg\n";
            }
            if (!state || state->rise != g.rise) {
                flush();
                ops += pdf_number(g.rise) + " Ts\n";
            }
            // Set only now, since the flushes above still need the previous glyph's size.
            state = &g;
            append_hex_string(array, g.code);
            // Added after the glyph's own code, so a shift moves what follows and not the glyph
            // itself.
            owed += g.shift;
            pay(g.size, 0.5);
        }
        flush();
    }
    return ops + "ET\nQ\n";
}

std::string write_glyph_lines_on_page(pdf_page* page, const std::vector<std::string>& font_names,
                                      const std::vector<GlyphLine>& lines, const Affine& layout_to_page) {
    // The returned operators lack the leading Q that append_page_content puts in front of them in
    // the stream.
    std::string operators = glyph_line_operators(font_names, lines, layout_to_page.then(page_to_user(page)));
    append_page_content(page, operators);
    return operators;
}

void write_lines_on_page(pdf_page* page, const ProgramFont& font, const std::vector<PlacedLine>& lines,
                         const TextStyle& style, const Affine& layout_to_page) {
    auto font_object = embed_program_font(page->doc, font);
    const std::string name = register_font_on_page(page, font_object.get());
    std::string operators = text_operators(font, name, lines, style, layout_to_page.then(page_to_user(page)));
    // The outer q and Q confine the opacity to this text. Full opacity needs no graphics state, so
    // none is registered for it.
    if (style.opacity < 1)
        operators = "q\n/" + register_opacity_on_page(page, style.opacity) + " gs\n" + operators + "Q\n";
    append_page_content(page, operators);
}

}  // namespace velumo::engine
