/*
 * Judges each signature of a PDF on separate points: whether the signed bytes match, what changed
 * after them, and where its certificate leads. check_signatures reads each signature dictionary
 * with claimed() and gives the bytes its ranges name to verify_cms. For ranges that fit,
 * later_changes opens the signed part as a file of its own and rates changed and removed objects
 * with reach_of, keeping the furthest reach. The pdf_obj pointers are borrowed, so both documents
 * have to stay open meanwhile.
 */
#include "signature_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "engine/saving/object_changes.h"
#include "mupdf/document.h"
#include "mupdf/error.h"
#include "signature_fields.h"

namespace velumo::engine {

namespace {

// What a signature dictionary says about itself.
struct Claimed {
    std::array<long long, 4> range{};  // start, length, start, length
    bool ranges_well_formed = false;
    mu::Bytes cms;
    std::string sub_filter;
    std::string name;                  // /Name, the signer as the signing program wrote it
    std::optional<std::int64_t> time;  // /M
};

Claimed claimed(pdf_obj* value) {
    Claimed c;
    // MuPDF reports errors by longjmp, which runs no destructors, so the call fills plain values
    // and borrowed pointers, and the strings are built from them afterwards.
    struct Raw {
        int ranges;
        const char* contents;
        std::size_t size;
        const char* sub_filter;
        const char* name;
        std::int64_t time;
    };
    const Raw raw = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* range = pdf_dict_get(ctx, value, PDF_NAME(ByteRange));
        int ranges = pdf_array_len(ctx, range);
        // An entry that is no integer sets the count to -1, which ends the loop and fails the test
        // for four below. A missing /ByteRange has length 0 and fails it too.
        for (int i = 0; i < ranges; ++i)
            if (!pdf_is_int(ctx, pdf_array_get(ctx, range, i)))
                ranges = -1;
        pdf_obj* contents = pdf_dict_get(ctx, value, PDF_NAME(Contents));
        return Raw{ranges,
                   pdf_to_str_buf(ctx, contents),
                   pdf_to_str_len(ctx, contents),
                   pdf_to_name(ctx, pdf_dict_get(ctx, value, PDF_NAME(SubFilter))),
                   pdf_dict_get_text_string(ctx, value, PDF_NAME(Name)),
                   pdf_dict_get_date(ctx, value, PDF_NAME(M))};
    });
    c.ranges_well_formed = raw.ranges == 4;
    for (int i = 0; c.ranges_well_formed && i < 4; ++i)
        c.range[std::size_t(i)] = mu::call([&](fz_context* ctx) noexcept {
            return pdf_array_get_int(ctx, pdf_dict_get(ctx, value, PDF_NAME(ByteRange)), i);
        });
    c.cms.assign(raw.contents, raw.contents + raw.size);
    c.sub_filter = raw.sub_filter;
    c.name = raw.name;
    // Zero or less is taken as no /M, which lets check_signatures fall back to the time in the
    // CMS.
    if (raw.time > 0)
        c.time = raw.time;
    return c;
}

// The ranges of a signature: from the start of the file to its /Contents, and from there to the
// end of its revision, the gap being exactly the hexadecimal string. Ranges that do not fit are
// those of a file rewritten after signing.
bool ranges_fit(const Claimed& c, const mu::Bytes& file) {
    // In a file of 1000 bytes, 0 300 700 300 fits: 700 <= 1000 - 300, with '<' at 300 and '>' at
    // 699. The comparisons have to come before the two byte reads, as they prove that both indexes
    // lie in the file.
    const auto [start, first, second, length] = c.range;
    const auto size = static_cast<long long>(file.size());
    return start == 0 && first > 0 && second > first && length >= 0 && second <= size - length &&
           file[std::size_t(first)] == '<' && file[std::size_t(second - 1)] == '>';
}

// Needs ranges that passed ranges_fit, as nothing is checked here. 0 300 700 300 joins bytes 0 to
// 299 and 700 to 999, leaving out the signature itself.
mu::Bytes signed_bytes(const Claimed& c, const mu::Bytes& file) {
    const auto [start, first, second, length] = c.range;
    mu::Bytes bytes(file.begin() + start, file.begin() + start + first);
    bytes.insert(bytes.end(), file.begin() + second, file.begin() + second + length);
    return bytes;
}

mu::Document opened(const mu::Bytes& bytes, const std::string& password) {
    mu::Document doc = mu::Document::open_bytes(bytes);
    if (doc.needs_password())
        doc.authenticate(password);
    return doc;
}

// The objects whose changes are no change of the document's pages: the document information and
// the form, and the catalog's entries for them.
struct Roles {
    int catalog = 0;
    int information = 0;
    int metadata = 0;
    int form = 0;
};

Roles roles_in(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        pdf_obj* root = pdf_dict_get(ctx, trailer, PDF_NAME(Root));
        return Roles{pdf_to_num(ctx, root), pdf_to_num(ctx, pdf_dict_get(ctx, trailer, PDF_NAME(Info))),
                     pdf_to_num(ctx, pdf_dict_get(ctx, root, PDF_NAME(Metadata))),
                     pdf_to_num(ctx, pdf_dict_get(ctx, root, PDF_NAME(AcroForm)))};
    });
}

pdf_obj* object_of(pdf_document* doc, int num) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_cache_object(ctx, doc, num)->obj; });
}

// An annotation (a widget included) or a form field.
bool annotation_or_field(pdf_obj* obj) {
    // /Type is optional in an annotation, so /Subtype together with /Rect counts as well; a field
    // that is no widget is known by /FT or /T.
    return mu::call([&](fz_context* ctx) noexcept {
        if (!pdf_is_dict(ctx, obj))
            return false;
        return pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Annot)) ||
               (pdf_dict_get(ctx, obj, PDF_NAME(Subtype)) && pdf_dict_get(ctx, obj, PDF_NAME(Rect))) ||
               pdf_dict_get(ctx, obj, PDF_NAME(FT)) || pdf_dict_get(ctx, obj, PDF_NAME(T));
    });
}

bool is_page(pdf_obj* obj) {
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Page)) != 0;
    });
}

// Two dictionaries that differ in no entry but the given ones.
bool differ_only_in(pdf_obj* a, pdf_obj* b, std::initializer_list<const char*> keys) {
    if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_dict(ctx, a) && pdf_is_dict(ctx, b); }))
        return false;
    // Both directions are needed: walking a finds entries removed or altered, walking b those
    // added. A catalog that gains /AcroForm passes, as that key is given; one that gains /Lang
    // fails in the second walk.
    for (pdf_obj* dict : {a, b}) {
        pdf_obj* other = dict == a ? b : a;
        const int entries = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, dict); });
        for (int i = 0; i < entries; ++i) {
            struct Entry {
                const char* key;
                pdf_obj* value;
                pdf_obj* there;
            };
            const Entry entry = mu::call([&](fz_context* ctx) noexcept {
                pdf_obj* key = pdf_dict_get_key(ctx, dict, i);
                return Entry{pdf_to_name(ctx, key), pdf_dict_get_val(ctx, dict, i), pdf_dict_get(ctx, other, key)};
            });
            const bool free =
                std::any_of(keys.begin(), keys.end(), [&](const char* k) { return std::strcmp(entry.key, k) == 0; });
            if (!free && (!entry.there || !same_value(entry.value, entry.there)))
                return false;
        }
    }
    return true;
}

// How far one changed object goes: nowhere (document information), to annotations, or beyond.
LaterChanges reach_of(const Roles& roles, pdf_obj* before, pdf_obj* after, int num) {
    if (num == roles.information || num == roles.metadata)
        return LaterChanges::none;
    if (annotation_or_field(before) || (after && annotation_or_field(after)))
        return LaterChanges::annotations;
    if (!after)
        return LaterChanges::other;
    const bool annotations_only =
        (num == roles.catalog && differ_only_in(before, after, {"AcroForm", "Metadata", "DSS"})) ||
        (num == roles.form && differ_only_in(before, after, {"Fields", "SigFlags", "DR", "DA", "NeedAppearances"})) ||
        (is_page(after) && differ_only_in(before, after, {"Annots"}));
    return annotations_only ? LaterChanges::annotations : LaterChanges::other;
}

// What the revisions after the first `length` bytes changed. A signed revision that does not
// open as a file of its own changed as much as it can.
LaterChanges later_changes(const mu::Bytes& file, std::size_t length, const std::string& password,
                           const mu::Document& whole) {
    // Trailing line ends and spaces are no revision. When the signature reaches the end of the
    // file the range is empty, all_of is true, and nothing is opened.
    if (std::all_of(file.begin() + long(length), file.end(),
                    [](unsigned char b) { return b == '\n' || b == '\r' || b == ' '; }))
        return LaterChanges::none;
    try {
        const mu::Document revision = opened(mu::Bytes(file.begin(), file.begin() + long(length)), password);
        const ObjectChanges changes = object_changes(revision, whole);
        const Roles roles = roles_in(whole.pdf());
        // std::max relies on LaterChanges being declared from least to most, so none and
        // annotations together give annotations. A new value has to keep that order.
        LaterChanges reach = LaterChanges::none;
        for (int num : changes.changed)
            reach = std::max(reach, reach_of(roles, object_of(revision.pdf(), num), object_of(whole.pdf(), num), num));
        for (int num : changes.removed)
            reach = std::max(reach, reach_of(roles, object_of(revision.pdf(), num), nullptr, num));
        return reach;
    } catch (const mu::Error&) {
        return LaterChanges::other;
    }
}

}  // namespace

std::vector<SignatureCheck> check_signatures(const mu::Bytes& file, const std::string& password) {
    const mu::Document doc = opened(file, password);
    std::vector<SignatureCheck> checks;
    for (const SignatureField& field : signed_fields(doc)) {
        const Claimed c = claimed(field.value);
        SignatureCheck check;
        check.field = field.name;
        check.sub_filter = c.sub_filter;
        check.signer = c.name;
        check.signing_time = c.time;
        // The check keeps its defaults here, unreadable and invalid, beside what the dictionary
        // claims.
        if (!c.ranges_well_formed) {
            checks.push_back(std::move(check));
            continue;
        }
        const bool fit = ranges_fit(c, file);
        // Ranges that do not fit are still verified, over no data, so that signer, time and trust
        // can come from the CMS. The verdict on the empty bytes then gives way to changed, unless
        // the CMS was unreadable.
        const CmsVerdict verdict =
            verify_cms(c.cms, fit ? signed_bytes(c, file) : mu::Bytes(), c.sub_filter == "adbe.pkcs7.sha1");
        check.bytes = fit || verdict.bytes == SignedBytes::unreadable ? verdict.bytes : SignedBytes::changed;
        check.trust = verdict.trust;
        // The certificate's name wins over /Name, whereas for the time /M wins over the CMS.
        if (!verdict.signer.empty())
            check.signer = verdict.signer;
        if (!check.signing_time)
            check.signing_time = verdict.signing_time;
        // The signed part ends where the second range does, 700 + 300 = 1000 in the example above.
        // Without fitting ranges there is no revision to compare, and later stays at none.
        if (fit)
            check.later = later_changes(file, std::size_t(c.range[2] + c.range[3]), password, doc);
        checks.push_back(std::move(check));
    }
    return checks;
}

}  // namespace velumo::engine
