/*
 * Gives annotation and form-field text its own embedded copy of the program font and hands out the
 * form dictionaries that go with it. A request walks the names in /DR /Font, from the plain brand
 * name through numbered ones, until it meets a marked copy of this same font or a free name; at a
 * free name it embeds a new copy and lists it. The public lookups go through form_of, so merely
 * asking for the fields or fonts adds an empty form to a document that has none.
 */
#include "appearance_font.h"

#include "core/brand.h"
#include "mupdf/document.h"
#include "text_writer.h"

namespace velumo::engine {

namespace {

const char* const COPY_KEY = "VelumoAppearanceFont";

mu::ObjHolder separate_copy(pdf_document* doc, const ProgramFont& font) {
    // MuPDF reuses a font it has already added to a document, so the font is embedded in a scratch
    // document first; grafting then brings separate objects into doc.
    mu::Document scratch = mu::Document::create();
    pdf_document* s = scratch.pdf();
    fz_font* f = font.raw();
    auto original =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_cid_font(ctx, s, f); }));
    auto copy = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_graft_object(ctx, doc, original.get()); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, copy.get(), PDF_NAME(DescendantFonts)), 0);
        // The mark sits in the font file's own dictionary, at the path where is_appearance_copy
        // looks for it.
        pdf_dict_puts(ctx, pdf_dict_getp(ctx, descendant, "FontDescriptor/FontFile2"), COPY_KEY, PDF_TRUE);
    });
    return copy;
}

bool is_appearance_copy(pdf_obj* candidate, const ProgramFont& font) {
    const bool marked = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, candidate, PDF_NAME(DescendantFonts)), 0);
        return pdf_dict_gets(ctx, pdf_dict_getp(ctx, descendant, "FontDescriptor/FontFile2"), COPY_KEY) != nullptr;
    });
    return marked && is_program_font(candidate, font);
}

// The document's form dictionary, made with an empty field list when missing.
pdf_obj* form_of(fz_context* ctx, pdf_document* doc) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* form = pdf_dict_get(ctx, root, PDF_NAME(AcroForm));
    if (!form)
        form = pdf_dict_put_dict(ctx, root, PDF_NAME(AcroForm), 2);
    // A /Fields entry that is not an array is replaced too, so form_fields returns an array.
    if (!pdf_is_array(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields))))
        pdf_dict_put_array(ctx, form, PDF_NAME(Fields), 1);
    return form;
}

}  // namespace

pdf_obj* form_fields(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, form_of(ctx, doc), PDF_NAME(Fields)); });
}

pdf_obj* form_fonts(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* form = form_of(ctx, doc);
        pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(DR));
        if (!resources)
            resources = pdf_dict_put_dict(ctx, form, PDF_NAME(DR), 1);
        pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
        if (!fonts)
            fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
        return fonts;
    });
}

AppearanceFont appearance_font(pdf_document* doc, const ProgramFont& font) {
    pdf_obj* fonts = form_fonts(doc);
    // Each attempt tries a new name and the dictionary is finite, so the loop ends at a free name
    // at the latest.
    for (int attempt = 0;; ++attempt) {
        const std::string name = attempt == 0 ? brand::FONT_NAME : brand::FONT_NAME + std::to_string(attempt);
        const char* key = name.c_str();
        pdf_obj* existing = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, fonts, key); });
        if (!existing) {
            AppearanceFont made{name, separate_copy(doc, font)};
            pdf_obj* made_font = made.font.get();
            // The dictionary takes its own reference; the one in made goes to the caller.
            mu::call([&](fz_context* ctx) noexcept { pdf_dict_puts(ctx, fonts, key, made_font); });
            return made;
        }
        if (is_appearance_copy(existing, font))
            return {name, mu::ObjHolder::keep(existing)};
    }
}

}  // namespace velumo::engine
