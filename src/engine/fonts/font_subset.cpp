/*
 * Cuts embedded CIDFont programs down to the glyphs the document draws and writes them back under
 * the same object numbers. Both entry points get a map from font file number to its use out of
 * font_usage and pass it to cut_all, which tries the programs one by one so that a MuPDF error in
 * one does not stop the rest. subset_embedded_fonts first drops programs that further descriptors
 * name; subset_program_fonts restricts the analysis to the listed copies and then adds those that
 * nothing is drawn with. cut tests a new program before it touches the document.
 */
#include "font_subset.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "font_usage.h"
#include "mupdf/error.h"
#include "opentype_subset.h"
#include "text_writer.h"
#include "writing_font.h"

namespace velumo::engine {

namespace {

// Six capitals from the cut font's data, as subset fonts are tagged.
std::string subset_tag(fz_buffer* data) {
    unsigned char digest[16];
    mu::call([&](fz_context* ctx) noexcept { fz_md5_buffer(ctx, data, digest); });
    // The digest is folded into 32 bits with wrapping arithmetic and written as base-26 digits,
    // lowest first: a v of 27 gives BBAAAA+. Equal font data gives an equal tag.
    std::uint32_t v = 0;
    for (int i = 0; i < 16; ++i)
        v = v * 31 + digest[i];
    std::string tag;
    for (int i = 0; i < 6; ++i, v /= 26)
        tag += char('A' + v % 26);
    return tag + '+';
}

bool is_tagged(const char* name) {
    // Six capitals, the plus sign and at least one character of the name itself make eight.
    if (!name || std::strlen(name) < 8 || name[6] != '+')
        return false;
    return std::all_of(name, name + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

void tag_name(pdf_obj* dict, pdf_obj* key, const std::string& tag) {
    const char* name = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, dict, key); });
    // A name that already has a tag keeps it, so cutting a font again does not stack a second
    // prefix on the first.
    if (!name || is_tagged(name))
        return;
    // MuPDF raises errors with longjmp, which would skip the destructor of a string built inside
    // the call body.
    const std::string tagged = tag + name;
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put_name(ctx, dict, key, tagged.c_str()); });
}

pdf_obj* cidfont_of(pdf_obj* font) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
    });
}

// The Type0 font, its CIDFont and the CIDFont's descriptor carry the tagged name.
void tag_names(pdf_obj* font, const std::string& tag) {
    pdf_obj* cidfont = cidfont_of(font);
    pdf_obj* descriptor =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, cidfont, PDF_NAME(FontDescriptor)); });
    tag_name(font, PDF_NAME(BaseFont), tag);
    tag_name(cidfont, PDF_NAME(BaseFont), tag);
    tag_name(descriptor, PDF_NAME(FontName), tag);
}

// The CIDFont's widths (/W) of the CIDs in use; the others fall back to /DW, which nothing draws.
void keep_used_widths(pdf_obj* font, const std::vector<int>& cids) {
    pdf_obj* cidfont = cidfont_of(font);
    pdf_obj* widths = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, cidfont, PDF_NAME(W)); });
    // -1 tells a missing or malformed /W from an empty array; without one the font's widths come
    // from /DW already and there is nothing to trim.
    const int length =
        mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, widths) ? pdf_array_len(ctx, widths) : -1; });
    if (length < 0)
        return;
    const std::unordered_set<int> used(cids.begin(), cids.end());
    std::vector<std::pair<int, float>> kept;
    // /W mixes two forms, so the step varies. In [5 [500 600] 10 12 700] the entry at 0 gives CIDs
    // 5 and 6 their own widths and takes two slots; the entry at 2 gives CIDs 10 to 12 the width
    // 700 and takes three.
    for (int i = 0; i < length;) {
        struct Entry {
            int first;
            int run;   // an array of widths follows the first CID
            int last;  // else: the last CID and one width
            float width;
            int count;  // widths in the run
        };
        const Entry e = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* next = pdf_array_get(ctx, widths, i + 1);
            if (pdf_is_array(ctx, next))
                return Entry{pdf_array_get_int(ctx, widths, i), 1, 0, 0, pdf_array_len(ctx, next)};
            return Entry{pdf_array_get_int(ctx, widths, i), 0, pdf_array_get_int(ctx, widths, i + 1),
                         pdf_array_get_real(ctx, widths, i + 2), 0};
        });
        if (e.run) {
            for (int k = 0; k < e.count; ++k) {
                if (!used.count(e.first + k))
                    continue;
                const float w = mu::call([&](fz_context* ctx) noexcept {
                    return pdf_array_get_real(ctx, pdf_array_get(ctx, widths, i + 1), k);
                });
                kept.emplace_back(e.first + k, w);
            }
            i += 2;
        } else {
            // Walks the CIDs in use rather than the range, so an entry spanning 0 to 65535 costs
            // no more than a short one.
            for (int cid : cids)
                if (cid >= e.first && cid <= e.last)
                    kept.emplace_back(cid, e.width);
            i += 3;
        }
    }
    // Sorting goes by CID and then by width, so when /W names a CID twice the smaller width comes
    // first and is the one that unique leaves.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.first == b.first; }), kept.end());
    mu::call([&](fz_context* ctx) noexcept {
        pdf_document* doc = pdf_get_bound_document(ctx, cidfont);
        // The size is only the initial capacity: at worst each CID starts a run of its own and
        // takes two slots, its number and its array.
        pdf_obj* made = pdf_new_array(ctx, doc, 2 * int(kept.size()));
        pdf_obj* run = nullptr;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            // A gap in the CIDs starts a new run: 5, 6 and 9 are written as 5 [w w] 9 [w].
            if (k == 0 || kept[k].first != kept[k - 1].first + 1) {
                pdf_array_push_int(ctx, made, kept[k].first);
                run = pdf_array_push_array(ctx, made, 1);
            }
            pdf_array_push_real(ctx, run, kept[k].second);
        }
        // Hands the reference to made over to the dictionary. The run pointers were borrowed from
        // made and need no release.
        pdf_dict_put_drop(ctx, cidfont, PDF_NAME(W), made);
    });
}

// Cuts one font program to its glyphs in use. Returns whether it was replaced.
bool cut(pdf_document* doc, const FontFileUse& use) {
    pdf_obj* file = use.file.get();
    auto whole =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, file); }));
    std::vector<int> gids = use.gids;
    // The list from font_usage is ascending, so looking at its front is enough: 5, 9 becomes 0, 5,
    // 9, and an empty list becomes 0 alone.
    if (gids.empty() || gids.front() != 0)
        gids.insert(gids.begin(), 0);  // .notdef stays
    fz_buffer* source = whole.get();
    unsigned char* bytes = nullptr;
    const std::size_t length =
        mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, source, &bytes); });
    const std::string_view program(reinterpret_cast<const char*>(bytes), length);
    mu::BufferHolder cut;
    // use.cff stands for bare CFF data. An OpenType file with CFF outlines arrives with it unset,
    // so the program's own bytes decide which subsetter is called.
    if (!use.cff && has_cff_outlines(program)) {
        const std::optional<std::string> made = subset_opentype(program, gids);
        if (!made)
            return false;
        // The buffer needs its own copy of the bytes, because made is destroyed at the end of this
        // branch while cut lives on.
        cut = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(made->data()),
                                                  made->size());
        }));
    } else {
        cut = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            if (use.cff)
                return fz_subset_cff_for_gids(ctx, source, gids.data(), int(gids.size()), use.symbolic, 1);
            return fz_subset_ttf_for_gids(ctx, source, gids.data(), int(gids.size()), use.symbolic, 1);
        }));
    }
    fz_buffer* data = cut.get();
    struct Sizes {
        size_t before, after;
    };
    const Sizes sizes = mu::call([&](fz_context* ctx) noexcept {
        return Sizes{fz_buffer_storage(ctx, source, nullptr), fz_buffer_storage(ctx, data, nullptr)};
    });
    const std::size_t after = sizes.after;  // a plain local: clang 14 cannot capture a structured binding
    // Both sizes are of decoded data, since pdf_load_stream has removed the stream's filters. An
    // empty result or one that saves nothing leaves the document untouched.
    if (after == 0 || after >= sizes.before)
        return false;
    // A program FreeType cannot open would draw nothing.
    mu::FontHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_font_from_buffer(ctx, nullptr, data, 0, 0); }));

    // The document has not been changed up to this point, so the returns and errors above leave
    // the font as it was.
    const std::string tag = subset_tag(data);
    const bool truetype = !use.cff;
    mu::call([&](fz_context* ctx) noexcept {
        // The final 0 says that the data is not compressed.
        pdf_update_stream(ctx, doc, file, data, 0);
        // /Length1 is the decoded length of a TrueType program and has to follow the new data;
        // bare CFF programs do not use it.
        if (truetype)
            pdf_dict_put_int(ctx, file, PDF_NAME(Length1), int64_t(after));
        // MuPDF caches what it loaded under an object number. Without the purge, later work on
        // this open document could still meet the uncut font.
        pdf_purge_object_from_store(ctx, doc, pdf_to_num(ctx, file));
    });
    // Fonts sharing the program get the same tag. use.cids joins the CIDs drawn through them
    // together, so a font may keep the width of a CID that only a sibling draws.
    for (const mu::ObjHolder& font : use.fonts) {
        tag_names(font.get(), tag);
        keep_used_widths(font.get(), use.cids);
        mu::call([&](fz_context* ctx) noexcept { pdf_purge_object_from_store(ctx, doc, pdf_to_num(ctx, font.get())); });
    }
    return true;
}

int cut_all(pdf_document* doc, const std::map<int, FontFileUse>& uses) {
    int count = 0;
    for (const auto& [num, use] : uses) {
        try {
            count += cut(doc, use) ? 1 : 0;
        } catch (const mu::Error&) {
            // This font stays whole.
        }
    }
    return count;
}

// How many font descriptors in the whole document name each font program. Producers share one
// program between fonts (Word: a CIDFont and a simple font for the same face); cut for one of
// them, it would lose the glyphs or the character map the other draws with.
std::unordered_map<int, int> descriptors_naming(pdf_document* doc) {
    std::unordered_map<int, int> count;
    const int objects = mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
    // Object 0 is the head of the free list and not a real object, so the count starts at 1.
    for (int num = 1; num < objects; ++num) {
        // A plain struct with no destructor can be handed out of the call body by value.
        struct Files {
            int file[3];
        };
        Files files{};
        try {
            files = mu::call([&](fz_context* ctx) noexcept {
                Files f{};
                // pdf_load_object returns a reference of its own, which is dropped below; the
                // three file numbers are read before that.
                pdf_obj* obj = pdf_load_object(ctx, doc, num);
                if (pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(FontDescriptor))) {
                    f.file[0] = pdf_to_num(ctx, pdf_dict_get(ctx, obj, PDF_NAME(FontFile)));
                    f.file[1] = pdf_to_num(ctx, pdf_dict_get(ctx, obj, PDF_NAME(FontFile2)));
                    f.file[2] = pdf_to_num(ctx, pdf_dict_get(ctx, obj, PDF_NAME(FontFile3)));
                }
                pdf_drop_obj(ctx, obj);
                return f;
            });
        } catch (const mu::Error&) {
            continue;  // a free or broken object names nothing
        }
        // A missing or directly written entry has number 0 and is not counted.
        for (int file : files.file)
            if (file > 0)
                ++count[file];
    }
    return count;
}

// The program-font copies the document names where the program puts them: in the pages' font
// resources, in those of the form XObjects the pages name, and in the form's /DR. A form that asks
// readers to draw its fields afresh (/NeedAppearances) keeps its /DR copies whole: they draw the
// values from them, with any letter and through the font's own character map.
std::vector<pdf_obj*> program_font_copies(pdf_document* doc, const ProgramFont& font) {
    std::vector<pdf_obj*> copies;
    // Maps an object number to its verdict. Fonts are usually listed on many pages, and an entry
    // here keeps them from being tested or collected twice.
    std::unordered_map<int, bool> checked;
    pdf_obj* form =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm"); });
    pdf_obj* form_fonts = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, form, "DR/Font"); });
    if (mu::call(
            [&](fz_context* ctx) noexcept { return pdf_to_bool(ctx, pdf_dict_gets(ctx, form, "NeedAppearances")); })) {
        // The form's fonts are entered as rejected in advance, so one that a page also lists is
        // not collected there either.
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, form_fonts); });
        for (int i = 0; i < n; ++i)
            checked[mu::call([&](fz_context* ctx) noexcept {
                return pdf_to_num(ctx, pdf_dict_get_val(ctx, form_fonts, i));
            })] = false;
        form_fonts = nullptr;
    }
    auto look_at = [&](pdf_obj* fonts) {
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, fonts); });
        for (int i = 0; i < n; ++i) {
            pdf_obj* candidate = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_val(ctx, fonts, i); });
            const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, candidate); });
            auto [it, fresh] = checked.try_emplace(num, false);
            if (num <= 0 || !fresh)
                continue;  // the program's copies are indirect objects
            it->second = is_program_font(candidate, font) || is_embedded_whole(candidate);
            if (it->second)
                copies.push_back(candidate);
        }
    };
    const int pages = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int p = 0; p < pages; ++p) {
        // A page may take its resources from a parent node of the page tree, so a plain lookup on
        // the page itself would miss them.
        pdf_obj* resources = mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_get_inheritable(ctx, pdf_lookup_page_obj(ctx, doc, p), PDF_NAME(Resources));
        });
        look_at(mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, resources, PDF_NAME(Font)); }));
        pdf_obj* xobjects =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, resources, PDF_NAME(XObject)); });
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, xobjects); });
        // Images in the dictionary have no fonts; the lookup gives null, whose length MuPDF
        // reports as 0, so look_at does nothing.
        for (int i = 0; i < n; ++i)
            look_at(mu::call([&](fz_context* ctx) noexcept {
                return pdf_dict_getp(ctx, pdf_dict_get_val(ctx, xobjects, i), "Resources/Font");
            }));
    }
    // Null when the form's copies must stay whole, and then this adds nothing.
    look_at(form_fonts);
    return copies;
}

}  // namespace

int subset_embedded_fonts(pdf_document* doc) {
    std::map<int, FontFileUse> uses = font_usage(doc, [](pdf_obj*) { return true; });
    const std::unordered_map<int, int> naming = descriptors_naming(doc);
    // A program is cut when the fonts drawn with it account for each descriptor that names it. If
    // two descriptors name file 12 and the drawn fonts reach one of them, 2 differs from 1 and the
    // file stays whole.
    std::erase_if(uses, [&](const auto& entry) {
        std::unordered_set<int> descriptors;
        for (const mu::ObjHolder& font : entry.second.fonts) {
            pdf_obj* cidfont = cidfont_of(font.get());
            descriptors.insert(mu::call([&](fz_context* ctx) noexcept {
                return pdf_to_num(ctx, pdf_dict_get(ctx, cidfont, PDF_NAME(FontDescriptor)));
            }));
        }
        auto it = naming.find(entry.first);
        // Number 0 is a descriptor written directly into its font, which cannot be matched with
        // the count by object. A file absent from the count, say because its descriptor has no
        // /Type, is left out as well.
        return descriptors.count(0) || it == naming.end() || it->second != int(descriptors.size());
    });
    return cut_all(doc, uses);
}

int subset_program_fonts(pdf_document* doc, const ProgramFont& font) {
    const std::vector<pdf_obj*> copies = program_font_copies(doc, font);
    if (copies.empty())
        return 0;
    // The analysis recognises the copies by object number, which works because program_font_copies
    // collects indirect objects.
    std::unordered_set<int> listed;
    for (pdf_obj* copy : copies)
        listed.insert(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, copy); }));
    std::map<int, FontFileUse> uses = font_usage(doc, [&](pdf_obj* f) {
        return listed.count(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, f); })) > 0;
    });
    // font_usage returns no entry for a file without drawn glyphs. Such copies are added here with
    // an empty glyph list, which cut turns into .notdef alone.
    for (pdf_obj* copy : copies) {
        pdf_obj* cidfont = cidfont_of(copy);
        pdf_obj* file = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* f = pdf_dict_getp(ctx, cidfont, "FontDescriptor/FontFile2");
            return f ? f : pdf_dict_getp(ctx, cidfont, "FontDescriptor/FontFile3");
        });
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, file); });
        if (num <= 0 || uses.count(num))
            continue;
        FontFileUse unused;
        unused.file = mu::ObjHolder::keep(file);
        unused.fonts.push_back(mu::ObjHolder::keep(copy));
        uses.emplace(num, std::move(unused));
    }
    return cut_all(doc, uses);
}

}  // namespace velumo::engine
