#include "page_copy.h"

#include <vector>

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

using mu::ObjHolder;

// The direct copy of an object's value; indirect references inside it stay shared.
ObjHolder deep_copy(pdf_obj* obj) {
    return ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_deep_copy_obj(ctx, pdf_resolve_indirect(ctx, obj)); }));
}

ObjHolder add_object(pdf_document* doc, pdf_obj* obj) {
    return ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_object(ctx, doc, obj); }));
}

ObjHolder copy_as_new_object(pdf_document* doc, pdf_obj* obj) { return add_object(doc, deep_copy(obj).get()); }

ObjHolder copy_stream(pdf_document* doc, pdf_obj* stream) {
    ObjHolder copy = copy_as_new_object(doc, stream);
    auto raw =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream(ctx, stream); }));
    mu::call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, doc, copy.get(), raw.get(), 1); });
    return copy;
}

void put(pdf_obj* dict, pdf_obj* key, pdf_obj* value) {
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put(ctx, dict, key, value); });
}

pdf_obj* get(pdf_obj* dict, pdf_obj* key) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, dict, key); });
}

// Replaces every stream among the dictionary's values by a copy of its own. An appearance
// dictionary holds streams, or dictionaries of streams by state: one level of those is followed,
// so a dictionary that names itself is not followed for ever.
void copy_streams_in(pdf_document* doc, pdf_obj* dict, bool top = true) {
    int count = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, dict); });
    for (int i = 0; i < count; ++i) {
        struct Entry {
            pdf_obj* key;
            pdf_obj* value;
            int is_stream;
            int is_dict;
        };
        Entry e = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* value = pdf_dict_get_val(ctx, dict, i);
            return Entry{pdf_dict_get_key(ctx, dict, i), value, pdf_is_stream(ctx, value), pdf_is_dict(ctx, value)};
        });
        if (e.is_stream) {
            put(dict, e.key, copy_stream(doc, e.value).get());
        } else if (e.is_dict && top) {
            ObjHolder states = deep_copy(e.value);
            put(dict, e.key, states.get());
            copy_streams_in(doc, states.get(), false);
        }
    }
}

// MuPDF rewrites an appearance stream made since the document was opened in place when the
// annotation changes, which would change the original's look along with the copy's.
void copy_appearances(pdf_document* doc, pdf_obj* annot) {
    pdf_obj* appearance = get(annot, PDF_NAME(AP));
    if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_dict(ctx, appearance); }))
        return;
    ObjHolder own = deep_copy(appearance);
    put(annot, PDF_NAME(AP), own.get());
    copy_streams_in(doc, own.get());
}

// Keys of a field dictionary that belong to the field, not to one of its widgets.
const char* const kFieldKeys[] = {"FT", "T", "TU", "TM", "Ff", "V", "DV", "Opt", "TI", "I", "MaxLen", "Lock", "SV"};

// Turns a field merged with its widget into a field whose only kid is that widget, in the
// widget's place in the field tree. Returns the field.
ObjHolder split_merged_field(pdf_document* doc, pdf_obj* widget) {
    ObjHolder field =
        ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_new_dict(ctx, doc, 8); }));
    pdf_obj* f = field.get();
    mu::call([&](fz_context* ctx) noexcept {
        for (const char* key : kFieldKeys) {
            if (pdf_obj* value = pdf_dict_gets(ctx, widget, key)) {
                pdf_dict_puts(ctx, f, key, value);
                pdf_dict_dels(ctx, widget, key);
            }
        }
        pdf_obj* parent = pdf_dict_get(ctx, widget, PDF_NAME(Parent));
        pdf_obj* siblings = parent ? pdf_dict_get(ctx, parent, PDF_NAME(Kids))
                                   : pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/Fields");
        if (parent)
            pdf_dict_put(ctx, f, PDF_NAME(Parent), parent);
        int n = pdf_array_len(ctx, siblings);
        for (int i = 0; i < n; ++i)
            if (pdf_to_num(ctx, pdf_array_get(ctx, siblings, i)) == pdf_to_num(ctx, widget))
                pdf_array_put(ctx, siblings, i, f);
        pdf_array_push(ctx, pdf_dict_put_array(ctx, f, PDF_NAME(Kids), 2), widget);
        pdf_dict_put(ctx, widget, PDF_NAME(Parent), f);
    });
    return field;
}

// The copy of one annotation for the page `page`.
ObjHolder copy_annotation(pdf_document* doc, pdf_obj* annot, pdf_obj* page) {
    struct Kind {
        int widget;
        int merged_field;
        int has_parent;
    };
    Kind kind = mu::call([&](fz_context* ctx) noexcept {
        return Kind{pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget)),
                    pdf_dict_get(ctx, annot, PDF_NAME(T)) != nullptr,
                    pdf_dict_get(ctx, annot, PDF_NAME(Parent)) != nullptr};
    });
    ObjHolder field;
    if (kind.widget && kind.merged_field &&
        mu::call([&](fz_context* ctx) noexcept { return pdf_is_indirect(ctx, annot); }))
        field = split_merged_field(doc, annot);
    else if (kind.widget && kind.has_parent)
        field = ObjHolder::keep(get(annot, PDF_NAME(Parent)));

    ObjHolder copy = copy_as_new_object(doc, annot);
    pdf_obj* c = copy.get();
    pdf_obj* f = field.get();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_put(ctx, c, PDF_NAME(P), page);
        // The structure tree knows the original only.
        pdf_dict_del(ctx, c, PDF_NAME(StructParent));
        pdf_obj* kids = pdf_dict_get(ctx, f, PDF_NAME(Kids));
        if (pdf_is_array(ctx, kids))
            pdf_array_push(ctx, kids, c);
    });
    copy_appearances(doc, c);
    return copy;
}

// A popup, its markup annotation and a reply point at each other; the copies point at the copies.
// A popup's /Parent and a markup's /Popup that lead off the page are dropped.
void relink_copies(const std::vector<pdf_obj*>& originals, const std::vector<ObjHolder>& copies) {
    mu::call([&](fz_context* ctx) noexcept {
        static pdf_obj* const links[] = {PDF_NAME(Popup), PDF_NAME(Parent), PDF_NAME(IRT)};
        for (const ObjHolder& copy : copies) {
            pdf_obj* c = copy.get();
            int widget = pdf_name_eq(ctx, pdf_dict_get(ctx, c, PDF_NAME(Subtype)), PDF_NAME(Widget));
            for (pdf_obj* key : links) {
                if (widget && key == PDF_NAME(Parent))
                    continue;  // the field, shared on purpose
                pdf_obj* target = pdf_dict_get(ctx, c, key);
                if (!target)
                    continue;
                int found = 0;
                for (std::size_t i = 0; i < originals.size() && !found; ++i) {
                    if (pdf_to_num(ctx, originals[i]) != 0 &&
                        pdf_to_num(ctx, originals[i]) == pdf_to_num(ctx, target)) {
                        pdf_dict_put(ctx, c, key, copies[i].get());
                        found = 1;
                    }
                }
                if (!found && key != PDF_NAME(IRT))
                    pdf_dict_del(ctx, c, key);
            }
        }
    });
}

}  // namespace

void copy_page(mu::Document& doc, int from, int at) {
    pdf_document* d = doc.pdf();
    ObjHolder source =
        ObjHolder::keep(mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, d, from); }));
    ObjHolder page = copy_as_new_object(d, source.get());
    pdf_obj* p = page.get();
    pdf_obj* s = source.get();
    mu::call([&](fz_context* ctx) noexcept {
        // What the source inherits from its place in the tree, the copy carries itself.
        static pdf_obj* const inherited[] = {PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate),
                                             PDF_NAME(Resources)};
        for (pdf_obj* key : inherited)
            if (pdf_obj* value = pdf_dict_get_inheritable(ctx, s, key))
                pdf_dict_put_drop(ctx, p, key, pdf_deep_copy_obj(ctx, value));
        pdf_dict_del(ctx, p, PDF_NAME(Parent));
        pdf_dict_del(ctx, p, PDF_NAME(Annots));
        pdf_dict_del(ctx, p, PDF_NAME(StructParents));
        pdf_dict_del(ctx, p, PDF_NAME(B));  // article beads point back at the source page
    });
    // Content added to one page's stream array must not show on the other.
    pdf_obj* contents = get(s, PDF_NAME(Contents));
    if (mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, contents); }))
        put(p, PDF_NAME(Contents), deep_copy(contents).get());

    pdf_obj* annots = get(s, PDF_NAME(Annots));
    int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
    std::vector<pdf_obj*> originals;
    std::vector<ObjHolder> copies;
    for (int i = 0; i < count; ++i) {
        pdf_obj* annot = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* a = pdf_array_get(ctx, annots, i);
            return pdf_is_dict(ctx, a) ? a : nullptr;
        });
        if (!annot)
            continue;
        copies.push_back(copy_annotation(d, annot, p));
        originals.push_back(annot);
    }
    relink_copies(originals, copies);
    if (!copies.empty()) {
        mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* list = pdf_dict_put_array(ctx, p, PDF_NAME(Annots), static_cast<int>(copies.size()));
            for (const ObjHolder& copy : copies)
                pdf_array_push(ctx, list, copy.get());
        });
    }
    mu::call([&](fz_context* ctx) noexcept { pdf_insert_page(ctx, d, at, p); });
}

}  // namespace velumo::engine
