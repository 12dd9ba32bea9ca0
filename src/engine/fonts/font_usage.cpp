/*
 * Runs page contents and appearances through MuPDF's interpreter with a processor that draws
 * nothing, and records the CIDs and glyph ids shown from each font file. font_usage feeds it one
 * top-level stream at a time; the callbacks turn operators into calls on Analysis, which tracks
 * resources, the current font and the q/Q stack, while forms, patterns and soft masks are read
 * recursively through nested. C++ exceptions must not unwind through MuPDF's frames: Analysis
 * turns them into its failed flag, the callbacks turn that into a MuPDF error, and read_stream
 * ends the analysis with Failure.
 */
#include "font_usage.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

#include "core/errors.h"
#include "engine/document/appearance_streams.h"
#include "mupdf/error.h"

namespace velumo::engine {

namespace {

constexpr int MAX_GLYPH = 65536;        // glyph ids and CIDs are 16-bit
constexpr std::size_t MAX_DEPTH = 100;  // nested forms, patterns and soft masks followed

// The embedded program of a font dictionary that can be cut down: that of a CIDFont, whose
// glyphs every reader finds the same way (codes to CIDs by the CMap, CIDs to glyphs by
// /CIDToGIDMap or the CFF charset). A simple font's codes reach its glyphs through the
// program's own character maps, which readers consult differently; cut down, poppler draws
// .notdef boxes for some of them, so simple fonts are left whole.
struct Program {
    pdf_obj* file;  // null: none that can be cut
    int cff;
    int symbolic;
};

Program program_of(pdf_obj* font) {
    return mu::call([&](fz_context* ctx) noexcept {
        Program p{nullptr, 0, 0};
        // A simple font leaves here with a null file, which file_of turns into 0, not followed.
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)))
            return p;
        pdf_obj* cidfont = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
        pdf_obj* kind = pdf_dict_get(ctx, cidfont, PDF_NAME(Subtype));
        pdf_obj* descriptor = pdf_dict_get(ctx, cidfont, PDF_NAME(FontDescriptor));
        pdf_obj* file3 = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
        // The kind of CIDFont and the key holding its program have to agree; other pairings leave
        // the file null.
        if (pdf_name_eq(ctx, kind, PDF_NAME(CIDFontType2))) {
            p.file = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2));
        } else if (pdf_name_eq(ctx, kind, PDF_NAME(CIDFontType0)) &&
                   pdf_name_eq(ctx, pdf_dict_get(ctx, file3, PDF_NAME(Subtype)), PDF_NAME(CIDFontType0C))) {
            p.file = file3;
            p.cff = 1;
        } else if (pdf_name_eq(ctx, kind, PDF_NAME(CIDFontType0)) &&
                   pdf_name_eq(ctx, pdf_dict_get(ctx, file3, PDF_NAME(Subtype)), PDF_NAME(OpenType))) {
            p.file = file3;  // CFF outlines in an OpenType file, which the TrueType subsetter cuts
        }
        // The program must be an indirect stream, since its object number is the key for the whole
        // analysis and 0 means that no font is followed.
        if (!pdf_is_stream(ctx, p.file) || !pdf_is_indirect(ctx, p.file))
            p.file = nullptr;
        const int flags = pdf_dict_get_int(ctx, descriptor, PDF_NAME(Flags));
        // In the PDF flags 4 means symbolic and 32 nonsymbolic. Flags of 32 give 0; flags of 4, 36
        // or 0 give 1, so a font that declares neither counts as symbolic.
        p.symbolic = (flags & 4) != 0 || (flags & 32) == 0;
        return p;
    });
}

// One flag for each possible id: showing a glyph again costs no memory, and reading the flags in
// order later gives sorted lists without duplicates.
struct Use {
    FontFileUse use;
    std::vector<bool> gids = std::vector<bool>(MAX_GLYPH);
    std::vector<bool> cids = std::vector<bool>(MAX_GLYPH);
};

// The text state the analysis follows: which font file the current font draws from (0: none of
// interest) and the font as MuPDF loaded it, for decoding the shown strings.
struct Current {
    int file = 0;
    pdf_font_desc* font = nullptr;
};

// The state of one analysis. Its methods are called from MuPDF's interpreter through the
// callbacks below; they never throw and report a failure by returning false.
class Analysis {
public:
    // The filter is held by reference and has to outlive the analysis.
    explicit Analysis(const FontFilter& wanted) : wanted_(wanted) {}
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;
    // Normally the interpreter has popped the resources by now; after an error some may remain,
    // and their references are released here.
    ~Analysis() {
        for (pdf_obj* res : resources_)
            mu::call_quietly_in(mu::current_context(), [res](fz_context* ctx) noexcept { pdf_drop_obj(ctx, res); });
        for (pdf_font_desc* font : kept_fonts_)
            mu::call_quietly_in(mu::current_context(), [font](fz_context* ctx) noexcept { pdf_drop_font(ctx, font); });
    }

    std::map<int, Use> uses;
    bool failed = false;

    bool push_resources(pdf_obj* res) noexcept {
        return attempt([&] {
            // Room is made before the reference is taken. Otherwise a failed allocation in
            // push_back would lose an object already kept.
            resources_.reserve(resources_.size() + 1);
            resources_.push_back(mu::call([&](fz_context* ctx) noexcept { return pdf_keep_obj(ctx, res); }));
        });
    }
    // The caller takes over the reference.
    pdf_obj* pop_resources() noexcept {
        if (resources_.empty())
            return nullptr;
        pdf_obj* res = resources_.back();
        resources_.pop_back();
        return res;
    }
    pdf_obj* current_resources() const noexcept { return resources_.empty() ? nullptr : resources_.back(); }

    bool set_font(const char* name, pdf_font_desc* font) noexcept {
        return attempt([&] {
            // The interpreter passes the loaded font but not its dictionary, so the dictionary is
            // looked up again by name in the resources in force.
            pdf_obj* res = current_resources();
            pdf_obj* dict = mu::call([&](fz_context* ctx) noexcept {
                return pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(Font)), name);
            });
            current_ = {dict ? file_of(dict) : 0, font};
            // current_ and saved_ hold plain pointers, so each loaded font is kept once and
            // released in the destructor; dropping it earlier could leave a saved state pointing
            // at freed memory.
            if (font && kept_fonts_.insert(font).second)
                mu::call([&](fz_context* ctx) noexcept { pdf_keep_font(ctx, font); });
        });
    }

    bool show(const unsigned char* text, std::size_t length) noexcept {
        // Text in a font that is not followed succeeds without being decoded.
        if (!current_.file || !current_.font || !current_.font->encoding)
            return true;
        return attempt([&] {
            // A code takes at least one byte, so there are at most length codes, with two slots
            // each for CID and glyph id. A 4-byte string of two-byte codes fills 4 of its 8 slots.
            std::vector<int> found(2 * length);
            int* out = found.data();
            pdf_font_desc* font = current_.font;
            const int count = mu::call([&](fz_context* ctx) noexcept {
                int n = 0;
                unsigned char* s = const_cast<unsigned char*>(text);
                unsigned char* end = s + length;
                while (s < end) {
                    unsigned int code = 0;
                    const int step = pdf_decode_cmap(font->encoding, s, end, &code);
                    const int cid = pdf_lookup_cmap(font->encoding, code);
                    // A code that the CMap does not map yields no CID and is skipped.
                    if (cid >= 0) {
                        out[2 * n] = cid;
                        out[2 * n + 1] = pdf_font_cid_to_gid(ctx, font, cid);
                        ++n;
                    }
                    // Moves on by at least one byte, so a code that decodes to no length cannot
                    // hold the loop in place.
                    s += std::max(1, step);
                }
                return n;
            });
            // The entry exists: file_of creates it before it returns a number other than 0.
            Use& use = uses.at(current_.file);
            for (int i = 0; i < count; ++i) {
                const int cid = found[2 * i];
                const int gid = found[2 * i + 1];
                // Ids outside 0 to 65535 are ignored; they would index past the flags.
                if (cid >= 0 && cid < MAX_GLYPH)
                    use.cids[cid] = true;
                if (gid >= 0 && gid < MAX_GLYPH)
                    use.gids[gid] = true;
            }
        });
    }

    bool show_array(pdf_obj* array) noexcept {
        const int count = quietly([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
        for (int i = 0; i < count; ++i) {
            struct Item {
                const unsigned char* text;
                std::size_t length;
            };
            const Item item = quietly([&](fz_context* ctx) noexcept {
                pdf_obj* o = pdf_array_get(ctx, array, i);
                // The numbers in a TJ array shift the text and show no glyphs.
                if (!pdf_is_string(ctx, o))
                    return Item{nullptr, 0};
                return Item{reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, o)), pdf_to_str_len(ctx, o)};
            });
            if (item.text && !show(item.text, item.length))
                return false;
        }
        // A failed length query gives 0 and skips the loop, so the flag has to be checked here as
        // well.
        return !failed;
    }

    void save() noexcept {
        attempt([&] { saved_.push_back(current_); });
    }
    void restore() noexcept {
        // A form entered with two saved states has a floor of 2: its surplus Q does nothing, while
        // a Q after its own q brings the count from 3 back to 2.
        if (saved_.size() > floor_) {
            current_ = saved_.back();
            saved_.pop_back();
        }
    }

    // Where a nested content stream starts: whether to read it (each form, pattern or mask once
    // for the same resources and font), and the state to come back to.
    struct Mark {
        bool enter = false;
        std::size_t saved = 0;
        std::size_t resources = 0;
        std::size_t floor = 0;
        Current current;
    };
    Mark enter(pdf_obj* stream, pdf_obj* res) noexcept {
        // The mark is filled in before anything can fail, with enter false, so a failure below
        // makes nested stop without reading the stream.
        Mark mark{false, saved_.size(), resources_.size(), floor_, current_};
        attempt([&] {
            if (depth_ >= MAX_DEPTH)
                throw Failure("nested too deep");
            struct Numbers {
                int stream, res;
            };
            const auto [num, res_num] = mu::call([&](fz_context* ctx) noexcept {
                return Numbers{pdf_to_num(ctx, stream), pdf_to_num(ctx, res)};
            });
            // Resources written directly have no object number and are told apart by address. The
            // current font file belongs to the key because a stream may show text before choosing
            // a font: a form drawn once under file 12 and once under file 15 is read both times.
            const auto key = std::make_tuple(
                num, res_num ? std::uintptr_t(res_num) : reinterpret_cast<std::uintptr_t>(res), current_.file);
            // A key already present also ends recursion, as when a form draws itself again with
            // the same resources and font.
            mark.enter = visited_.insert(key).second;
        });
        // Depth and floor change just for a stream that will be read, so leave must be called for
        // those alone; nested returns early for the others.
        if (mark.enter) {
            ++depth_;
            floor_ = saved_.size();
        }
        return mark;
    }
    void leave(const Mark& mark) noexcept {
        --depth_;
        // Discards states that the stream saved and did not restore. The minimum keeps resize from
        // growing the stack.
        saved_.resize(std::min(saved_.size(), mark.saved));
        // Resources are still stacked here when an error cut the interpreter short before its
        // pops.
        while (resources_.size() > mark.resources) {
            pdf_obj* res = pop_resources();
            mu::call_quietly_in(mu::current_context(), [res](fz_context* ctx) noexcept { pdf_drop_obj(ctx, res); });
        }
        floor_ = mark.floor;
        current_ = mark.current;
    }

    // A fresh text state for the next top-level content stream.
    void reset() noexcept {
        // The uses, the fonts kept and the streams visited stay, so a form repeated on many pages
        // under the same conditions is read once for the whole document.
        saved_.clear();
        floor_ = 0;
        current_ = {};
    }

private:
    template <class F>
    bool attempt(F&& work) noexcept {
        try {
            work();
            return true;
        } catch (...) {
            failed = true;
            return false;
        }
    }
    template <class F>
    auto quietly(F&& body) noexcept -> decltype(body(nullptr)) {
        try {
            return mu::call(body);
        } catch (...) {
            // The caller gets an empty value, 0 or a null string, and learns of the failure from
            // the flag.
            failed = true;
            return {};
        }
    }

    // The font file the font dictionary draws from, when it is one to follow; 0 otherwise.
    int file_of(pdf_obj* dict) {
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, dict); });
        // A font dictionary written directly has no number to remember it by and is examined anew
        // at each use.
        if (num > 0) {
            if (auto it = file_of_font_.find(num); it != file_of_font_.end())
                return it->second;
        }
        int file = 0;
        const Program program = program_of(dict);
        if (program.file && wanted_(dict)) {
            file = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, program.file); });
            // Several fonts may draw from one file. The first to arrive describes the program;
            // later ones just join the list of fonts.
            auto [it, made] = uses.try_emplace(file);
            FontFileUse& use = it->second.use;
            if (made) {
                use.file = mu::ObjHolder::keep(program.file);
                use.cff = program.cff;
                use.symbolic = program.symbolic;
            }
            // Compares by MuPDF's object equality, so a directly written dictionary met again is
            // not listed twice.
            const bool listed = std::any_of(use.fonts.begin(), use.fonts.end(), [&](const mu::ObjHolder& f) {
                return mu::call([&](fz_context* ctx) noexcept { return pdf_objcmp(ctx, f.get(), dict) == 0; });
            });
            if (!listed)
                use.fonts.push_back(mu::ObjHolder::keep(dict));
        }
        // A result of 0 is remembered too, which spares asking the filter again for a rejected
        // font.
        if (num > 0)
            file_of_font_[num] = file;
        return file;
    }

    const FontFilter& wanted_;
    std::vector<pdf_obj*> resources_;  // held
    std::vector<Current> saved_;       // by q
    std::size_t floor_ = 0;            // a nested stream's Q does not reach below its start
    std::size_t depth_ = 0;
    Current current_;
    std::map<int, int> file_of_font_;
    std::set<pdf_font_desc*> kept_fonts_;  // held
    std::set<std::tuple<int, std::uintptr_t, int>> visited_;
};

// super has to stay the first member: MuPDF hands the callbacks a pointer to it, and analysis_of
// casts that back to the whole struct.
struct Processor {
    pdf_processor super;
    Analysis* analysis;
};

Analysis& analysis_of(pdf_processor* proc) { return *reinterpret_cast<Processor*>(proc)->analysis; }

// The callbacks run inside MuPDF's interpreter: no C++ object lives in their frames, and a failure
// becomes a MuPDF error that the interpreter does not swallow.
[[noreturn]] void stop(fz_context* ctx) { fz_throw(ctx, FZ_ERROR_SYSTEM, "font usage analysis failed"); }

void on_push_resources(fz_context* ctx, pdf_processor* proc, pdf_obj* res) {
    if (!analysis_of(proc).push_resources(res))
        stop(ctx);
}
pdf_obj* on_pop_resources(fz_context*, pdf_processor* proc) { return analysis_of(proc).pop_resources(); }

void on_Tf(fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* font, float) {
    if (!analysis_of(proc).set_font(name, font))
        stop(ctx);
}
void on_Tj(fz_context* ctx, pdf_processor* proc, char* text, size_t length) {
    if (!analysis_of(proc).show(reinterpret_cast<const unsigned char*>(text), length))
        stop(ctx);
}
// Both quote operators show text like Tj. The line move and spacing they add do not change which
// glyphs are drawn, so those arguments are ignored.
void on_squote(fz_context* ctx, pdf_processor* proc, char* text, size_t length) { on_Tj(ctx, proc, text, length); }
void on_dquote(fz_context* ctx, pdf_processor* proc, float, float, char* text, size_t length) {
    on_Tj(ctx, proc, text, length);
}
void on_TJ(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
    if (!analysis_of(proc).show_array(array))
        stop(ctx);
}
void on_q(fz_context* ctx, pdf_processor* proc) {
    // save returns nothing, so its failure is read from the flag.
    analysis_of(proc).save();
    if (analysis_of(proc).failed)
        stop(ctx);
}
void on_Q(fz_context*, pdf_processor* proc) { analysis_of(proc).restore(); }

// Reads a nested content stream (form, pattern cell, soft-mask group) with its own resources or,
// lacking them, the current ones.
void nested(fz_context* ctx, pdf_processor* proc, pdf_obj* stream, pdf_obj* own_resources) {
    Analysis& analysis = analysis_of(proc);
    // Borrowed from the form or from the stack; on failure to find either it is null.
    pdf_obj* res = own_resources ? own_resources : analysis.current_resources();
    const Analysis::Mark mark = analysis.enter(stream, res);
    if (analysis.failed)
        stop(ctx);
    if (!mark.enter)
        return;
    pdf_document* doc = pdf_get_bound_document(ctx, stream);
    // The exception is held back until leave has restored the outer state; stop then raises the
    // failure as a MuPDF error for the enclosing stream.
    try {
        mu::call_in(ctx,
                    [&](fz_context* c) noexcept { pdf_process_contents(c, proc, doc, res, stream, nullptr, nullptr); });
    } catch (...) {
        analysis.failed = true;
    }
    analysis.leave(mark);
    if (analysis.failed)
        stop(ctx);
}

void on_Do_form(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form) {
    nested(ctx, proc, form, pdf_xobject_resources(ctx, form));
}
void on_pattern(fz_context* ctx, pdf_processor* proc, const char*, pdf_pattern* pattern, int, float*) {
    // A pattern without a content stream, such as a shading, has nothing to read.
    if (pattern && pattern->contents)
        nested(ctx, proc, pattern->contents, pattern->resources);
}
void on_soft_mask(fz_context* ctx, pdf_processor* proc, pdf_obj* group, fz_colorspace*, float*, int, pdf_obj*) {
    // A graphics state that turns the soft mask off passes no group stream, and nothing is read.
    if (pdf_is_stream(ctx, group))
        nested(ctx, proc, group, pdf_xobject_resources(ctx, group));
}

class ProcessorHolder {
public:
    explicit ProcessorHolder(Analysis& analysis) {
        proc_ = mu::call([&](fz_context* ctx) noexcept {
            // MuPDF hands back zeroed memory, and its interpreter passes over operators whose
            // callback is null, so paths, images and colours need no handlers here.
            auto* p = static_cast<Processor*>(pdf_new_processor(ctx, sizeof(Processor)));
            p->analysis = &analysis;
            p->super.push_resources = on_push_resources;
            p->super.pop_resources = on_pop_resources;
            p->super.op_Tf = on_Tf;
            p->super.op_Tj = on_Tj;
            p->super.op_TJ = on_TJ;
            p->super.op_squote = on_squote;
            p->super.op_dquote = on_dquote;
            p->super.op_q = on_q;
            p->super.op_Q = on_Q;
            p->super.op_Do_form = on_Do_form;
            p->super.op_sc_pattern = on_pattern;
            // Fill and stroke patterns are read alike, since text in either is drawn.
            p->super.op_SC_pattern = on_pattern;
            p->super.op_gs_SMask = on_soft_mask;
            return &p->super;
        });
    }
    ~ProcessorHolder() {
        pdf_processor* p = proc_;
        // MuPDF expects a processor to be closed before it is dropped.
        mu::call_quietly_in(mu::current_context(), [p](fz_context* ctx) noexcept {
            pdf_close_processor(ctx, p);
            pdf_drop_processor(ctx, p);
        });
    }
    ProcessorHolder(const ProcessorHolder&) = delete;
    ProcessorHolder& operator=(const ProcessorHolder&) = delete;
    pdf_processor* get() const { return proc_; }

private:
    pdf_processor* proc_;
};

void read_stream(pdf_document* doc, Analysis& analysis, pdf_processor* proc, pdf_obj* res, pdf_obj* stream) {
    // A page may have no contents at all.
    if (!stream)
        return;
    // Otherwise a font or an unmatched q at the end of one page would carry over into the next
    // stream.
    analysis.reset();
    try {
        mu::call(
            [&](fz_context* ctx) noexcept { pdf_process_contents(ctx, proc, doc, res, stream, nullptr, nullptr); });
    } catch (const mu::Error&) {
        analysis.failed = true;
    }
    // The flag is checked besides the exception, so a failure recorded in Analysis counts even if
    // the interpreter finished. A partial list of glyphs would cut away letters still in use.
    if (analysis.failed)
        throw Failure("Yazı tiplerinin kullanımı okunamadı.");
}

std::vector<int> listed(const std::vector<bool>& marks) {
    // The values come out in ascending order, which cut relies on when it looks for glyph 0 at the
    // front.
    std::vector<int> values;
    for (int i = 0; i < MAX_GLYPH; ++i)
        if (marks[i])
            values.push_back(i);
    return values;
}

}  // namespace

std::map<int, FontFileUse> font_usage(pdf_document* doc, const FontFilter& wanted) {
    // The order of these two matters: the processor points to the analysis and, declared second,
    // is destroyed first.
    Analysis analysis(wanted);
    ProcessorHolder proc(analysis);
    const int pages = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int i = 0; i < pages; ++i) {
        struct Page {
            pdf_obj* obj;
            pdf_obj* resources;
            pdf_obj* contents;
        };
        const Page page = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* obj = pdf_lookup_page_obj(ctx, doc, i);
            return Page{obj, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(Resources)),
                        pdf_dict_get(ctx, obj, PDF_NAME(Contents))};
        });
        read_stream(doc, analysis, proc.get(), page.resources, page.contents);
        // Annotation and field appearances are streams apart from the page contents and are read
        // with resources of their own; left out, the letters they draw would be cut from the
        // fonts.
        for (pdf_obj* appearance : appearance_streams(page.obj)) {
            pdf_obj* res = mu::call([&](fz_context* ctx) noexcept { return pdf_xobject_resources(ctx, appearance); });
            read_stream(doc, analysis, proc.get(), res, appearance);
        }
    }
    std::map<int, FontFileUse> result;
    for (auto& [file, use] : analysis.uses) {
        use.use.gids = listed(use.gids);
        use.use.cids = listed(use.cids);
        // A font that was selected but showed no glyph is dropped; subset_program_fonts adds such
        // copies back itself.
        if (!use.use.gids.empty())
            result.emplace(file, std::move(use.use));
    }
    return result;
}

}  // namespace velumo::engine
