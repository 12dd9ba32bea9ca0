/*
 * Applies one redaction annotation to a page while other annotations are kept out of its reach. A
 * scope object first swaps the Subtype of each annotation to be spared for a placeholder name,
 * then MuPDF redacts the page, and the scope's end puts the saved names back. The page dictionary
 * is the shared state, so the swap has to last for the whole redaction call.
 */
#include "detail/redaction_scope.h"

#include <utility>
#include <vector>

namespace velumo::engine {

namespace {

// Gives the spared annotations a subtype MuPDF does not know, and their own back when it goes.
class SparedAnnotations {
public:
    SparedAnnotations(pdf_page* page, pdf_annot* applied, Spare spare) {
        // The destructor does not run for an object whose constructor throws, so subtypes already
        // swapped are put back here before the error goes on.
        try {
            spare_all(page, applied, spare);
        } catch (...) {
            restore();
            throw;
        }
    }
    ~SparedAnnotations() { restore(); }
    SparedAnnotations(const SparedAnnotations&) = delete;
    SparedAnnotations& operator=(const SparedAnnotations&) = delete;

private:
    void spare_all(pdf_page* page, pdf_annot* applied, Spare spare) {
        pdf_obj* own = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_obj(ctx, applied); });
        pdf_obj* annots =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, page->obj, PDF_NAME(Annots)); });
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
        const bool links_and_text = spare == Spare::other_redactions_links_and_text;
        for (int i = 0; i < count; ++i) {
            pdf_obj* annot = mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, annots, i); });
            pdf_obj* subtype = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* s = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
                // The applied redaction is told from the others by comparing its object, so it
                // alone keeps the Redact subtype.
                const bool spared = (s == PDF_NAME(Redact) && pdf_objcmp(ctx, annot, own) != 0) ||
                                    (links_and_text && (s == PDF_NAME(Link) || s == PDF_NAME(FreeText)));
                return spared ? s : nullptr;
            });
            if (!subtype)
                continue;
            // Recorded before the swap: if the swap fails, restore() already knows this
            // annotation.
            spared_.emplace_back(mu::ObjHolder::keep(annot), subtype);
            mu::call([&](fz_context* ctx) noexcept {
                pdf_dict_put_drop(ctx, annot, PDF_NAME(Subtype), pdf_new_name(ctx, "VelumoSpared"));
            });
        }
    }
    void restore() noexcept {
        for (auto& [annot, subtype] : spared_) {
            pdf_obj* a = annot.get();
            pdf_obj* s = subtype;
            mu::call_quietly_in(ctx_, [&](fz_context* ctx) noexcept { pdf_dict_put(ctx, a, PDF_NAME(Subtype), s); });
        }
        spared_.clear();
    }

    fz_context* ctx_ = mu::current_context();
    // PDF_NAME constants are static objects: holding the pointer needs no reference.
    std::vector<std::pair<mu::ObjHolder, pdf_obj*>> spared_;
};

}  // namespace

void apply_redaction(pdf_page* page, pdf_annot* redaction, const pdf_redact_options& options, Spare spare) {
    SparedAnnotations spared(page, redaction, spare);
    // MuPDF takes a non-const pointer, so it gets a copy and the caller's options stay untouched.
    pdf_redact_options opts = options;
    mu::call([&](fz_context* ctx) noexcept { pdf_redact_page(ctx, page->doc, page, &opts); });
}

}  // namespace velumo::engine
