/*
 * Collects the signed signature fields by walking the form's field tree with a stack of its own.
 * Each entry carries the name of its ancestors; once popped, the field adds its own part, is
 * recorded if it holds a signature, and pushes its kids with the longer name. The values found
 * belong to the document, so it has to outlive the result.
 */
#include "signature_fields.h"

#include <unordered_set>
#include <utility>

namespace velumo::engine {

namespace {

struct Entry {
    pdf_obj* field;
    std::string name;
};

}  // namespace

std::vector<SignatureField> signed_fields(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    std::vector<Entry> pending;
    const int roots = mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_len(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields"));
    });
    // Backwards onto a stack, so that fields come out in the tree's order.
    for (int i = roots - 1; i >= 0; --i)
        pending.push_back({mu::call([&](fz_context* ctx) noexcept {
                               return pdf_array_get(ctx,
                                                    pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields"), i);
                           }),
                           {}});
    std::vector<SignatureField> found;
    // Object numbers already visited, which ends a walk through a tree that loops. Direct objects
    // have number 0 and are not recorded, or the second one would be dropped as a repeat.
    std::unordered_set<int> seen;
    while (!pending.empty()) {
        Entry entry = std::move(pending.back());
        pending.pop_back();
        struct Facts {
            int num;
            bool dict;
            const char* part;
            int kids;
            pdf_obj* value;
        };
        pdf_obj* field = entry.field;
        const Facts facts = mu::call([&](fz_context* ctx) noexcept {
            // /FT may be inherited, but /V is read from the field itself, so the kids of a signed
            // field do not report its signature again.
            pdf_obj* v = pdf_dict_get(ctx, field, PDF_NAME(V));
            const bool signature = pdf_name_eq(ctx, pdf_dict_get_inheritable(ctx, field, PDF_NAME(FT)), PDF_NAME(Sig));
            return Facts{pdf_to_num(ctx, field), pdf_is_dict(ctx, field) != 0,
                         pdf_dict_get_text_string(ctx, field, PDF_NAME(T)),
                         pdf_array_len(ctx, pdf_dict_get(ctx, field, PDF_NAME(Kids))),
                         signature && pdf_is_dict(ctx, v) ? v : nullptr};
        });
        if (!facts.dict || (facts.num > 0 && !seen.insert(facts.num).second))
            continue;
        std::string name = std::move(entry.name);
        // A field without /T, often a bare widget, keeps its parent's name; "Form" with part
        // "Sig1" becomes "Form.Sig1".
        if (*facts.part) {
            if (!name.empty())
                name += '.';
            name += facts.part;
        }
        if (facts.value)
            found.push_back({name, facts.value});
        for (int i = facts.kids - 1; i >= 0; --i)
            pending.push_back({mu::call([&](fz_context* ctx) noexcept {
                                   return pdf_array_get(ctx, pdf_dict_get(ctx, field, PDF_NAME(Kids)), i);
                               }),
                               name});
    }
    return found;
}

bool has_signatures(const mu::Document& doc) { return !signed_fields(doc).empty(); }

}  // namespace velumo::engine
