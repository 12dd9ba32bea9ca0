// Optional content that is off: the groups themselves, and what is drawn in them.

#include <string>
#include <unordered_set>
#include <vector>

#include "detail/dictionary_walk.h"
#include "detail/hidden_sweeps.h"
#include "detail/page_annotations.h"
#include "marked_content.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

// The usage handed to pdf_is_ocg_hidden, so that groups are judged by whether they show on screen.
// All the calls in this file have to use the same one, or content and groups would be judged
// differently.
constexpr const char* kUsage = "View";

pdf_obj* oc_properties(fz_context* ctx, pdf_document* doc) {
    return pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(OCProperties));
}

// The object numbers of the groups that are off in the document's default configuration.
std::unordered_set<int> hidden_groups(pdf_document* doc) {
    std::unordered_set<int> hidden;
    const int count = mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_len(ctx, pdf_dict_get(ctx, oc_properties(ctx, doc), PDF_NAME(OCGs)));
    });
    // Each group is looked up in a call of its own and stored outside it. The lambdas are
    // noexcept, so an insert that ran out of memory inside one would end the program.
    for (int i = 0; i < count; ++i) {
        const int num = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* group = pdf_array_get(ctx, pdf_dict_get(ctx, oc_properties(ctx, doc), PDF_NAME(OCGs)), i);
            // 0 stands for a group that is visible or has no object number. Later steps recognise
            // groups by number, so one without a number could not be followed.
            return pdf_is_ocg_hidden(ctx, doc, nullptr, kUsage, group) ? pdf_to_num(ctx, group) : 0;
        });
        if (num > 0)
            hidden.insert(num);
    }
    return hidden;
}

// The decoded content of a page (its streams joined) or of a form XObject.
std::string content_of(pdf_obj* contents) {
    std::string content;
    // Contents may be one stream or an array of them. A missing entry counts as one part, which
    // the loop turns into empty content.
    const int parts = mu::call(
        [&](fz_context* ctx) noexcept { return pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1; });
    for (int i = 0; i < parts; ++i) {
        auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* part = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents;
            // A part that is no stream gives an empty buffer, so the code below has a buffer to
            // read in either case.
            return pdf_is_stream(ctx, part) ? pdf_load_stream(ctx, part) : fz_new_buffer(ctx, 1);
        }));
        unsigned char* data = nullptr;
        const std::size_t size =
            mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
        content.append(reinterpret_cast<const char*>(data), size);
        // Keeps the last token of one stream apart from the first of the next: "q" followed by "Q"
        // would otherwise read as "qQ".
        content.push_back('\n');
    }
    return content;
}

mu::BufferHolder buffer_of(const std::string& content) {
    return mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        // The bytes are copied, so the buffer stays valid after the string is gone.
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                              content.size());
    }));
}

// Cuts hidden sections from content streams, going down through the forms they draw: cut calls
// cut_forms, which calls cut again for each form. One cutter serves the whole document, so a form
// shared by ten pages is rewritten on the first and skipped on the other nine.
class LayerCutter {
public:
    explicit LayerCutter(pdf_document* doc) : doc_(doc) {}

    // Cuts the hidden sections out of the content drawn with `resources`, and out of the form
    // XObjects it draws (each once). Returns the new content, or nothing when nothing went.
    std::optional<std::string> cut(pdf_obj* contents, pdf_obj* resources) {
        // Forms are rewritten in place, whether or not anything goes from this content. An empty
        // result therefore speaks of this content alone, and the caller need not store it again.
        cut_forms(resources);
        ContentCut cut;
        cut.section = [&](std::string_view name) {
            return hidden_resource(resources, PDF_NAME(Properties), name, false);
        };
        cut.xobject = [&](std::string_view name) { return hidden_resource(resources, PDF_NAME(XObject), name, true); };
        CutContent result = cut_content(content_of(contents), cut);
        if (result.removed == 0)
            return std::nullopt;
        return std::move(result.content);
    }

private:
    // Whether the resource of that kind and name is hidden: a group or membership dictionary
    // itself (Properties), or an XObject whose /OC is.
    bool hidden_resource(pdf_obj* resources, pdf_obj* kind, std::string_view name, bool through_oc) {
        // pdf_dict_gets wants a terminated string, which a string_view does not promise. The copy
        // is made outside the call because allocating it may throw.
        const std::string key(name);
        return mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* value = pdf_dict_gets(ctx, pdf_dict_get(ctx, resources, kind), key.c_str());
            pdf_obj* group = through_oc ? pdf_dict_get(ctx, value, PDF_NAME(OC)) : value;
            // A name that is not in the resources, or an XObject without /OC, gives no group and
            // is kept.
            return group != nullptr && pdf_is_ocg_hidden(ctx, doc_, resources, kUsage, group) != 0;
        });
    }

    void cut_forms(pdf_obj* resources) {
        const int count = mu::call([&](fz_context* ctx) noexcept {
            return pdf_dict_len(ctx, pdf_dict_get(ctx, resources, PDF_NAME(XObject)));
        });
        for (int i = 0; i < count; ++i) {
            pdf_obj* form = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* xobject = pdf_dict_get_val(ctx, pdf_dict_get(ctx, resources, PDF_NAME(XObject)), i);
                const bool is_form = pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form));
                return is_form && pdf_is_stream(ctx, xobject) ? xobject : nullptr;
            });
            const int num = form ? mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, form); }) : 0;
            // The number is recorded before the form is cut, so a form that reaches itself through
            // its own resources ends the recursion here.
            if (!form || !visited_.insert(num).second)
                continue;
            pdf_obj* own =
                mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, form, PDF_NAME(Resources)); });
            // A form without resources of its own is read with those of the content that draws it.
            if (auto content = cut(form, own ? own : resources)) {
                mu::BufferHolder data = buffer_of(*content);
                // The form keeps its object number, so the resources that name it stay valid. The
                // last argument says that the data is not compressed.
                mu::call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, doc_, form, data.get(), 0); });
            }
        }
    }

    pdf_document* doc_;
    std::unordered_set<int> visited_;
};

bool names_group(fz_context* ctx, pdf_obj* item, const std::unordered_set<int>& hidden) {
    return pdf_is_indirect(ctx, item) && hidden.count(pdf_to_num(ctx, item)) != 0;
}

// The references to hidden groups inside the optional content properties, held directly.
void prune_groups(fz_context* ctx, pdf_obj* obj, const std::unordered_set<int>& hidden, int depth) {
    // Bounds the recursion through nested arrays and dictionaries.
    if (depth > 16)
        return;
    if (pdf_is_array(ctx, obj)) {
        // Goes backwards so that a deletion does not shift items still to be looked at. With group
        // 7 hidden, an order list holding 5 and a nested list of 6 and 7 keeps 5 and a nested list
        // of 6.
        for (int i = pdf_array_len(ctx, obj) - 1; i >= 0; --i) {
            pdf_obj* item = pdf_array_get(ctx, obj, i);
            if (names_group(ctx, item, hidden))
                pdf_array_delete(ctx, obj, i);
            else if (!pdf_is_indirect(ctx, item))
                prune_groups(ctx, item, hidden, depth + 1);
        }
    } else if (pdf_is_dict(ctx, obj)) {
        for (int i = 0; i < pdf_dict_len(ctx, obj); ++i)
            if (pdf_obj* value = pdf_dict_get_val(ctx, obj, i); !pdf_is_indirect(ctx, value))
                prune_groups(ctx, value, hidden, depth + 1);
    }
}

// Every reference to a hidden group taken out: from the optional content properties (the group
// list, the configurations' on, off, order and radio-button lists; no group left, no
// properties) and from the resources that name them.
void forget_groups(pdf_document* doc, const std::unordered_set<int>& hidden) {
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* properties = oc_properties(ctx, doc);
        prune_groups(ctx, properties, hidden, 0);
        // Looked at after the pruning, which is what may have emptied the list.
        if (pdf_array_len(ctx, pdf_dict_get(ctx, properties, PDF_NAME(OCGs))) == 0)
            pdf_dict_del(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(OCProperties));
    });
    for_each_dictionary(doc, [&](fz_context* ctx, pdf_obj* dict) noexcept {
        pdf_obj* named = pdf_dict_get(ctx, dict, PDF_NAME(Properties));
        // Backwards again, as deleting an entry moves the later ones down.
        for (int i = pdf_dict_len(ctx, named) - 1; i >= 0; --i)
            if (names_group(ctx, pdf_dict_get_val(ctx, named, i), hidden))
                pdf_dict_del(ctx, named, pdf_dict_get_key(ctx, named, i));
        return 0;
    });
}

}  // namespace

int _sweep_hidden_layers(const mu::Document& doc, bool remove) {
    pdf_document* pdf = doc.pdf();
    const std::unordered_set<int> hidden = hidden_groups(pdf);
    // Counting needs no page: the result is the number of hidden groups, not of the sections or
    // annotations that belong to them.
    if (hidden.empty() || !remove)
        return static_cast<int>(hidden.size());
    LayerCutter cutter(pdf);
    for (int index = 0; index < doc.page_count(); ++index) {
        mu::PageHolder page = doc.load_page(index);
        pdf_page* p = page.get();
        pdf_obj* resources = mu::call([&](fz_context* ctx) noexcept { return pdf_page_resources(ctx, p); });
        pdf_obj* contents = mu::call([&](fz_context* ctx) noexcept { return pdf_page_contents(ctx, p); });
        if (auto content = cutter.cut(contents, resources)) {
            mu::BufferHolder data = buffer_of(*content);
            mu::call([&](fz_context* ctx) noexcept {
                // The page gets a new stream holding all its parts joined. The old streams are not
                // altered, since another page may point to them. pdf_dict_put_drop takes over the
                // reference to the new one.
                pdf_obj* stream = pdf_add_stream(ctx, pdf, data.get(), nullptr, 0);
                pdf_dict_put_drop(ctx, p->obj, PDF_NAME(Contents), stream);
            });
        }
    }
    // Annotations drawn only when a hidden group is on.
    sweep_page_annotations(doc, true, [&](fz_context* ctx, pdf_obj* annot) {
        pdf_obj* group = pdf_dict_get(ctx, annot, PDF_NAME(OC));
        return group && pdf_is_ocg_hidden(ctx, pdf, nullptr, kUsage, group);
    });
    // Has to come last. The cutter finds groups through the Properties resources, and
    // pdf_is_ocg_hidden judges them by the document's layer settings; this call takes the hidden
    // groups out of both.
    forget_groups(pdf, hidden);
    return static_cast<int>(hidden.size());
}

}  // namespace velumo::engine
