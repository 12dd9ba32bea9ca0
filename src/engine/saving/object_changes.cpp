/*
 * Walks the object numbers of two documents side by side and sorts those that differ into changed,
 * added and removed. document_object fetches an object or filters it out, and same_object compares
 * two: first their values through the recursive same_value, then, for streams, the raw data.
 * References are compared by number and not followed, so a change inside a referenced object is
 * reported under that object's own number and circular references cannot cause endless recursion.
 */
#include "object_changes.h"

#include <algorithm>
#include <cstring>

namespace velumo::engine {

namespace {

// The object numbered `num`, or nothing for a free number and for the file's own containers.
pdf_obj* document_object(pdf_document* doc, int num) {
    // The pointer is borrowed from the document's object cache, so it must not be dropped here and
    // the document has to outlive its use.
    return mu::call([&](fz_context* ctx) noexcept -> pdf_obj* {
        pdf_obj* obj = pdf_cache_object(ctx, doc, num)->obj;
        if (!obj || pdf_is_null(ctx, obj))
            return nullptr;
        // An object that is not a dictionary has no /Type to find, so arrays, numbers and the like
        // pass this filter.
        pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
        if (pdf_name_eq(ctx, type, PDF_NAME(ObjStm)) || pdf_name_eq(ctx, type, PDF_NAME(XRef)))
            return nullptr;
        return obj;
    });
}

bool is_stream(pdf_document* doc, int num) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_obj_num_is_stream(ctx, doc, num); }) != 0;
}

constexpr int kDeepestValue = 256;

// Values compare as they read: numbers by value (a real that is whole prints as an integer and
// reads back as one), dictionaries whatever their keys' order, references by number. Deeper than
// kDeepestValue, values count as different: they are written again, which is harmless.
bool same_value(fz_context* ctx, pdf_obj* a, pdf_obj* b, int depth, bool skip_length) noexcept {
    if (a == b)
        return true;
    if (depth > kDeepestValue)
        return false;
    // This test has to precede the others, because MuPDF's type checks look through a reference to
    // its target. 7 0 R equals another 7 0 R, but not a direct copy of object 7's value.
    if (pdf_is_indirect(ctx, a) || pdf_is_indirect(ctx, b))
        return pdf_is_indirect(ctx, a) && pdf_is_indirect(ctx, b) && pdf_to_num(ctx, a) == pdf_to_num(ctx, b);
    if (pdf_is_number(ctx, a) && pdf_is_number(ctx, b)) {
        // Integers are compared as such because pdf_to_real returns a float, in which 16777216 and
        // 16777217 would come out equal.
        if (pdf_is_int(ctx, a) && pdf_is_int(ctx, b))
            return pdf_to_int64(ctx, a) == pdf_to_int64(ctx, b);
        return pdf_to_real(ctx, a) == pdf_to_real(ctx, b);
    }
    if (pdf_is_array(ctx, a) && pdf_is_array(ctx, b)) {
        const int n = pdf_array_len(ctx, a);
        if (n != pdf_array_len(ctx, b))
            return false;
        for (int i = 0; i < n; ++i)
            if (!same_value(ctx, pdf_array_get(ctx, a, i), pdf_array_get(ctx, b, i), depth + 1, false))
                return false;
        return true;
    }
    if (pdf_is_dict(ctx, a) && pdf_is_dict(ctx, b)) {
        // Counts entries without /Length when it is to be skipped: a dictionary with /Length and
        // /Filter counts as 1. Keys are unique within a dictionary, so with equal counts it is
        // enough to look up a's keys in b.
        auto entries = [&](pdf_obj* dict) {
            return pdf_dict_len(ctx, dict) - (skip_length && pdf_dict_get(ctx, dict, PDF_NAME(Length)) ? 1 : 0);
        };
        if (entries(a) != entries(b))
            return false;
        for (int i = 0; i < pdf_dict_len(ctx, a); ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, a, i);
            if (skip_length && pdf_name_eq(ctx, key, PDF_NAME(Length)))
                continue;
            pdf_obj* other = pdf_dict_get(ctx, b, key);
            // skip_length is passed on as false: just the stream's own /Length is ignored, while
            // one in a nested dictionary is compared like other entries.
            if (!other || !same_value(ctx, pdf_dict_get_val(ctx, a, i), other, depth + 1, false))
                return false;
        }
        return true;
    }
    if (pdf_is_name(ctx, a) && pdf_is_name(ctx, b))
        return std::strcmp(pdf_to_name(ctx, a), pdf_to_name(ctx, b)) == 0;
    if (pdf_is_string(ctx, a) && pdf_is_string(ctx, b)) {
        const std::size_t n = pdf_to_str_len(ctx, a);
        // The length is compared first and memcmp used, since PDF strings may contain zero bytes.
        return n == pdf_to_str_len(ctx, b) && std::memcmp(pdf_to_str_buf(ctx, a), pdf_to_str_buf(ctx, b), n) == 0;
    }
    if (pdf_is_bool(ctx, a) && pdf_is_bool(ctx, b))
        return pdf_to_bool(ctx, a) == pdf_to_bool(ctx, b);
    // Values of different kinds end up here and are unequal; two nulls are equal.
    return pdf_is_null(ctx, a) && pdf_is_null(ctx, b);
}

// Raw data is decrypted but still compressed, so the same content deflated differently counts as a
// change.
bool same_data(pdf_document* a, pdf_document* b, int num) {
    auto first = mu::BufferHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream_number(ctx, a, num); }));
    auto second = mu::BufferHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream_number(ctx, b, num); }));
    fz_buffer* x = first.get();
    fz_buffer* y = second.get();
    return mu::call([&](fz_context* ctx) noexcept {
        unsigned char* p = nullptr;
        unsigned char* q = nullptr;
        const std::size_t n = fz_buffer_storage(ctx, x, &p);
        // The n == 0 test keeps memcmp from being given a null pointer for an empty buffer.
        return n == fz_buffer_storage(ctx, y, &q) && (n == 0 || std::memcmp(p, q, n) == 0);
    });
}

bool same_object(pdf_document* a, pdf_obj* x, pdf_document* b, pdf_obj* y, int num) {
    const bool stream = is_stream(a, num);
    if (stream != is_stream(b, num))
        return false;
    // A stream's /Length is its data's business.
    return mu::call([&](fz_context* ctx) noexcept { return same_value(ctx, x, y, 0, stream); }) &&
           (!stream || same_data(a, b, num));
}

int xref_length(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
}

}  // namespace

bool same_value(pdf_obj* a, pdf_obj* b) {
    // Starts at depth 0 with /Length counted, so two stream dictionaries that differ just there
    // are unequal here, unlike in same_object.
    return mu::call([&](fz_context* ctx) noexcept { return same_value(ctx, a, b, 0, false); });
}

ObjectChanges object_changes(const mu::Document& before, const mu::Document& after) {
    pdf_document* a = before.pdf();
    pdf_document* b = after.pdf();
    const int in_before = xref_length(a);
    const int in_after = xref_length(b);
    ObjectChanges changes;
    // Number 0 heads the free list and is never an object. The table length is one past the
    // highest number: with lengths 10 and 12, numbers 10 and 11 are looked up in `after` alone.
    for (int num = 1; num < std::max(in_before, in_after); ++num) {
        pdf_obj* x = num < in_before ? document_object(a, num) : nullptr;
        pdf_obj* y = num < in_after ? document_object(b, num) : nullptr;
        if (x && y) {
            if (!same_object(a, x, b, y, num))
                changes.changed.push_back(num);
        } else if (y) {
            // This also covers a number that was free, or held one of the file's containers, in
            // `before`.
            changes.added.push_back(num);
        } else if (x) {
            changes.removed.push_back(num);
        }
    }
    return changes;
}

}  // namespace velumo::engine
