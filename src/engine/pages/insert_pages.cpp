#include "insert_pages.h"

#include <algorithm>
#include <string>

#include "form_tree.h"
#include "merged_outline.h"
#include "mupdf/file_version.h"
#include "mupdf/guard.h"
#include "page_labels.h"

namespace velumo::engine {

namespace {

using mu::ObjHolder;

pdf_obj* form_of(pdf_document* doc) {
    return mu::call(
        [&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm"); });
}

// The target's form, made when it has none.
pdf_obj* form_to_fill(pdf_document* doc) {
    if (pdf_obj* form = form_of(doc))
        return form;
    auto form = ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_new_dict(ctx, doc, 4); }));
    pdf_obj* f = form.get();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(AcroForm), f);
    });
    return f;
}

std::string field_name(pdf_obj* field) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_text_string(ctx, field, PDF_NAME(T)); });
}

// A merged field whose name a field of this document already has would share its value: it is
// renamed "name-2", "name-3"...
void give_unique_name(pdf_obj* field, pdf_obj* fields) {
    const std::string name = field_name(field);
    auto taken = [&](const std::string& candidate) {
        const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, fields); });
        for (int i = 0; i < n; ++i)
            if (field_name(mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, fields, i); })) ==
                candidate)
                return true;
        return false;
    };
    if (name.empty() || !taken(name))
        return;
    std::string unique;
    for (int k = 2; taken(unique = name + "-" + std::to_string(k)); ++k) {
    }
    const char* text = unique.c_str();
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_put_text_string(ctx, field, PDF_NAME(T), text); });
}

// The fields of the copied pages join this document's form, with the fonts their appearance
// strings name; a form filled elsewhere that asks readers to draw its fields still asks.
void merge_form(pdf_document* dst, pdf_document* src, pdf_graft_map* map) {
    pdf_obj* source_form = form_of(src);
    if (!source_form)
        return;
    // The fields are copies already, made through their widgets; the map hands those back.
    auto merged = ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_array(ctx, dst, 8); }));
    pdf_obj* source_fields =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, source_form, PDF_NAME(Fields)); });
    const int source_count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, source_fields); });
    for (int i = 0; i < source_count; ++i) {
        auto copy = ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return pdf_graft_mapped_object(ctx, map, pdf_array_get(ctx, source_fields, i));
        }));
        mu::call([&](fz_context* ctx) noexcept { pdf_array_push(ctx, merged.get(), copy.get()); });
    }
    prune_fields(merged.get(), annotations_on_pages(dst));
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, merged.get()); });
    if (count == 0)
        return;
    pdf_obj* form = form_to_fill(dst);
    pdf_obj* fields = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* list = pdf_dict_get(ctx, form, PDF_NAME(Fields));
        return pdf_is_array(ctx, list) ? list : pdf_dict_put_array(ctx, form, PDF_NAME(Fields), count);
    });
    for (int i = 0; i < count; ++i) {
        pdf_obj* field = mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, merged.get(), i); });
        give_unique_name(field, fields);
        mu::call([&](fz_context* ctx) noexcept { pdf_array_push(ctx, fields, field); });
    }
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* source_fonts = pdf_dict_getp(ctx, source_form, "DR/Font");
        for (int i = 0, n = pdf_dict_len(ctx, source_fonts); i < n; ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, source_fonts, i);
            pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(DR));
            if (!resources)
                resources = pdf_dict_put_dict(ctx, form, PDF_NAME(DR), 1);
            pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
            if (!fonts)
                fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), n);
            if (!pdf_dict_get(ctx, fonts, key))
                pdf_dict_put_drop(ctx, fonts, key,
                                  pdf_graft_mapped_object(ctx, map, pdf_dict_get_val(ctx, source_fonts, i)));
        }
        pdf_obj* appearance = pdf_dict_get(ctx, source_form, PDF_NAME(DA));
        if (appearance && !pdf_dict_get(ctx, form, PDF_NAME(DA)))
            pdf_dict_put(ctx, form, PDF_NAME(DA), appearance);
        if (pdf_to_bool(ctx, pdf_dict_gets(ctx, source_form, "NeedAppearances")))
            pdf_dict_puts(ctx, form, "NeedAppearances", PDF_TRUE);
    });
}

// A destination's page as its index, so that copying the annotation does not copy the page it
// leads to; index_to_dest_page turns it into the copied page afterwards.
void dest_page_to_index(pdf_document* doc, pdf_obj* annot) {
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
        pdf_obj* dests[] = {pdf_dict_get(ctx, annot, PDF_NAME(Dest)),
                            pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))
                                ? pdf_dict_get(ctx, action, PDF_NAME(D))
                                : nullptr};
        for (pdf_obj* dest : dests) {
            pdf_obj* page = pdf_array_get(ctx, dest, 0);
            if (pdf_is_indirect(ctx, page)) {
                const int index = pdf_lookup_page_number(ctx, doc, page);
                if (index >= 0)
                    pdf_array_put_drop(ctx, dest, 0, pdf_new_int(ctx, index));
            }
        }
    });
}

void index_to_dest_page(pdf_document* doc, pdf_obj* annot, int first_page, int pages) {
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
        pdf_obj* dests[] = {pdf_dict_get(ctx, annot, PDF_NAME(Dest)), pdf_dict_get(ctx, action, PDF_NAME(D))};
        for (pdf_obj* dest : dests) {
            pdf_obj* index = pdf_array_get(ctx, dest, 0);
            if (pdf_is_int(ctx, index) && pdf_to_int(ctx, index) >= 0 && pdf_to_int(ctx, index) < pages)
                pdf_array_put(ctx, dest, 0, pdf_lookup_page_obj(ctx, doc, first_page + pdf_to_int(ctx, index)));
        }
    });
}

pdf_obj* annots_of_page(pdf_document* doc, int index) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots));
    });
}

int length_of(pdf_obj* array) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
}

pdf_obj* item_of(pdf_obj* array, int i) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, array, i); });
}

// The labels of both documents, the copied pages' in their place; nothing when neither has any.
std::optional<std::vector<PageLabel>> merged_labels(pdf_document* dst, pdf_document* src, int at) {
    if (!page_labels(dst) && !page_labels(src))
        return std::nullopt;
    std::vector<PageLabel> labels = labels_or_numbers(dst);
    const std::vector<PageLabel> inserted = labels_or_numbers(src);
    labels.insert(labels.begin() + at, inserted.begin(), inserted.end());
    return labels;
}

}  // namespace

void insert_document_pages(mu::Document& target, const mu::Document& source, int at, const std::string& title) {
    // MuPDF copies a page without its annotations. They are copied here, from a private copy of
    // the source in which no annotation leads to a page (its /P and its destination's page), so
    // that copying them does not copy the source's pages along.
    mu::Document copy = mu::Document::open_bytes(source.write(mu::WriteOptions{}));
    pdf_document* dst = target.pdf();
    pdf_document* src = copy.pdf();
    const int count = copy.page_count();
    const auto labels = merged_labels(dst, src, at);
    for (int i = 0; i < count; ++i) {
        pdf_obj* annots = annots_of_page(src, i);
        for (int a = 0; a < length_of(annots); ++a) {
            pdf_obj* annot = item_of(annots, a);
            dest_page_to_index(src, annot);
            mu::call([&](fz_context* ctx) noexcept {
                pdf_dict_del(ctx, annot, PDF_NAME(P));
                pdf_dict_del(ctx, annot, PDF_NAME(StructParent));  // the source's structure tree stays behind
            });
        }
    }
    auto map =
        mu::GraftMapHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_graft_map(ctx, dst); }));
    for (int i = 0; i < count; ++i) {
        const int to = at + i;
        mu::call([&](fz_context* ctx) noexcept { pdf_graft_mapped_page(ctx, map.get(), to, src, i); });
        pdf_obj* annots = annots_of_page(src, i);
        if (!annots)
            continue;
        auto copied = ObjHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_graft_mapped_object(ctx, map.get(), annots); }));
        pdf_obj* page = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* p = pdf_lookup_page_obj(ctx, dst, to);
            pdf_dict_put(ctx, p, PDF_NAME(Annots), copied.get());
            return p;
        });
        for (int a = 0; a < length_of(copied.get()); ++a) {
            pdf_obj* annot = item_of(copied.get(), a);
            mu::call([&](fz_context* ctx) noexcept { pdf_dict_put(ctx, annot, PDF_NAME(P), page); });
        }
    }
    // The destinations once all pages are there: an annotation may lead to a later page.
    for (int i = 0; i < count; ++i) {
        pdf_obj* annots = annots_of_page(dst, at + i);
        for (int a = 0; a < length_of(annots); ++a)
            index_to_dest_page(dst, item_of(annots, a), at, count);
    }
    merge_form(dst, src, map.get());
    append_merged_outline(target, copy, at, title);
    if (labels)
        set_page_labels(dst, *labels);
    // What the copied pages may use of the newer version stays readable as such.
    mu::raise_version(dst, src->version);
}

}  // namespace velumo::engine
