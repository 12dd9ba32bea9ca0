#include "equal_objects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_set>
#include <vector>

#include "error.h"
#include "holders.h"

namespace velumo::mu {

namespace {

using Hash = std::uint64_t;

constexpr Hash kFnvOffset = 14695981039346656037ull;
constexpr Hash kFnvPrime = 1099511628211ull;

Hash fnv(const unsigned char* data, std::size_t size, Hash hash = kFnvOffset) noexcept {
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * kFnvPrime;
    return hash;
}

enum Kind : int { kSkip = 0, kPlain = 1, kStream = 2 };

struct Candidate {
    int kind = kSkip;
    Hash hash = 0;
    int num = 0;
};

// Objects whose identity matters however equal their content: pages and page-tree nodes (a page
// listed twice is one page), annotations (a page's list would hold one twice), and the containers
// of the file's own structure.
bool keeps_identity(fz_context* ctx, pdf_obj* obj) noexcept {
    if (!pdf_is_dict(ctx, obj))
        return false;
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    for (pdf_obj* name : {PDF_NAME(Page), PDF_NAME(Pages), PDF_NAME(Annot), PDF_NAME(ObjStm), PDF_NAME(XRef)})
        if (pdf_name_eq(ctx, type, name))
            return true;
    return pdf_dict_get(ctx, obj, PDF_NAME(Subtype)) && pdf_dict_get(ctx, obj, PDF_NAME(Rect));
}

std::unordered_set<int> page_numbers(pdf_document* doc) {
    std::unordered_set<int> numbers;
    const int count = call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });
    for (int i = 0; i < count; ++i)
        numbers.insert(
            call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_lookup_page_obj(ctx, doc, i)); }));
    return numbers;
}

// The object's kind and the hash of its printed form (references print as numbers).
Candidate inspect(pdf_document* doc, int num, bool streams) {
    return call([&](fz_context* ctx) noexcept {
        Candidate candidate{kSkip, 0, num};
        pdf_obj* obj = pdf_cache_object(ctx, doc, num)->obj;
        if (!obj || pdf_is_indirect(ctx, obj) || pdf_is_null(ctx, obj) || keeps_identity(ctx, obj))
            return candidate;
        const int is_stream = pdf_obj_num_is_stream(ctx, doc, num);
        if (is_stream && !streams)
            return candidate;
        char buffer[256];
        std::size_t length = 0;
        char* text = pdf_sprint_obj(ctx, buffer, sizeof buffer, &length, obj, 1, 0);
        candidate.hash = fnv(reinterpret_cast<const unsigned char*>(text), length);
        if (text != buffer)
            fz_free(ctx, text);
        candidate.kind = is_stream ? kStream : kPlain;
        return candidate;
    });
}

BufferHolder raw_data(pdf_document* doc, int num) {
    return BufferHolder::adopt(
        call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream_number(ctx, doc, num); }));
}

Hash data_hash(pdf_document* doc, int num, Hash seed) {
    BufferHolder data = raw_data(doc, num);
    fz_buffer* buffer = data.get();
    return call([&](fz_context* ctx) noexcept {
        unsigned char* bytes = nullptr;
        const std::size_t size = fz_buffer_storage(ctx, buffer, &bytes);
        return fnv(bytes, size, seed);
    });
}

// MuPDF's comparison never finds two streams equal; their dictionaries are compared as printed.
bool equal_dictionaries(pdf_document* doc, int a, int b) {
    return call([&](fz_context* ctx) noexcept {
        char first[256];
        char second[256];
        std::size_t n = 0;
        std::size_t m = 0;
        char* x = pdf_sprint_obj(ctx, first, sizeof first, &n, pdf_cache_object(ctx, doc, a)->obj, 1, 0);
        char* y = pdf_sprint_obj(ctx, second, sizeof second, &m, pdf_cache_object(ctx, doc, b)->obj, 1, 0);
        const bool same = n == m && std::memcmp(x, y, n) == 0;
        if (x != first)
            fz_free(ctx, x);
        if (y != second)
            fz_free(ctx, y);
        return same;
    });
}

bool equal_data(pdf_document* doc, int a, int b) {
    BufferHolder first = raw_data(doc, a);
    BufferHolder second = raw_data(doc, b);
    fz_buffer* x = first.get();
    fz_buffer* y = second.get();
    return call([&](fz_context* ctx) noexcept {
        unsigned char* p = nullptr;
        unsigned char* q = nullptr;
        const std::size_t n = fz_buffer_storage(ctx, x, &p);
        return n == fz_buffer_storage(ctx, y, &q) && (n == 0 || std::memcmp(p, q, n) == 0);
    });
}

bool equal(pdf_document* doc, int a, int b, int kind) {
    if (kind == kStream)
        return equal_dictionaries(doc, a, b) && equal_data(doc, a, b);
    return call([&](fz_context* ctx) noexcept {
               pdf_obj* x = pdf_cache_object(ctx, doc, a)->obj;
               return pdf_objcmp(ctx, x, pdf_cache_object(ctx, doc, b)->obj);
           }) == 0;
}

// Runs of candidates with the same kind and hash, in ascending object number.
template <class Visit>
void for_each_run(std::vector<Candidate>& candidates, Visit visit) {
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.hash != b.hash ? a.hash < b.hash : a.num < b.num;
    });
    for (auto run = candidates.begin(); run != candidates.end();) {
        auto end = std::find_if(run, candidates.end(),
                                [&](const Candidate& c) { return c.kind != run->kind || c.hash != run->hash; });
        if (end - run > 1)
            visit(run, end);
        run = end;
    }
}

// Inside one dictionary or array: references to merged objects now name their survivor; the
// direct dictionaries and arrays it holds are queued to be walked in turn.
void redirect_in(pdf_document* doc, pdf_obj* container, const std::vector<int>& target,
                 std::vector<pdf_obj*>& pending) {
    const int* survivor = target.data();
    const int length = static_cast<int>(target.size());
    const int n = call([&](fz_context* ctx) noexcept {
        return pdf_is_dict(ctx, container) ? pdf_dict_len(ctx, container) : pdf_array_len(ctx, container);
    });
    const std::size_t base = pending.size();
    pending.resize(base + static_cast<std::size_t>(n));
    pdf_obj** queue = pending.data() + base;
    const int queued = call([&](fz_context* ctx) noexcept {
        const int is_dict = pdf_is_dict(ctx, container);
        int k = 0;
        for (int i = 0; i < n; ++i) {
            pdf_obj* value = is_dict ? pdf_dict_get_val(ctx, container, i) : pdf_array_get(ctx, container, i);
            if (pdf_is_indirect(ctx, value)) {
                const int num = pdf_to_num(ctx, value);
                if (num <= 0 || num >= length || survivor[num] == num)
                    continue;
                pdf_obj* ref = pdf_new_indirect(ctx, doc, survivor[num], 0);
                if (is_dict)
                    pdf_dict_put_drop(ctx, container, pdf_dict_get_key(ctx, container, i), ref);
                else
                    pdf_array_put_drop(ctx, container, i, ref);
            } else if (pdf_is_dict(ctx, value) || pdf_is_array(ctx, value)) {
                queue[k++] = value;
            }
        }
        return k;
    });
    pending.resize(base + static_cast<std::size_t>(queued));
}

// Walked without recursion: direct objects may nest deeper than any stack.
void redirect_references(pdf_document* doc, const std::vector<int>& target) {
    std::vector<pdf_obj*> pending;
    auto walk = [&](pdf_obj* root) {
        if (!call([&](fz_context* ctx) noexcept { return pdf_is_dict(ctx, root) || pdf_is_array(ctx, root); }))
            return;
        pending.push_back(root);
        while (!pending.empty()) {
            pdf_obj* container = pending.back();
            pending.pop_back();
            redirect_in(doc, container, target, pending);
        }
    };
    walk(call([&](fz_context* ctx) noexcept { return pdf_trailer(ctx, doc); }));
    for (int num = 1; num < static_cast<int>(target.size()); ++num) {
        if (target[static_cast<std::size_t>(num)] != num)
            continue;  // a merged copy: garbage collection drops it
        try {
            pdf_obj* obj = call([&](fz_context* ctx) noexcept { return pdf_cache_object(ctx, doc, num)->obj; });
            if (obj && !call([&](fz_context* ctx) noexcept { return pdf_is_indirect(ctx, obj); }))
                walk(obj);
        } catch (const Error&) {
            // An object MuPDF cannot load refers to nothing it could follow either.
        }
    }
}

}  // namespace

void merge_equal_objects(pdf_document* doc, bool streams) noexcept {
    try {
        const std::unordered_set<int> pages = page_numbers(doc);
        const int length = call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
        std::vector<Candidate> candidates;
        for (int num = 1; num < length; ++num) {
            if (pages.count(num))
                continue;
            try {
                Candidate candidate = inspect(doc, num, streams);
                if (candidate.kind != kSkip)
                    candidates.push_back(candidate);
            } catch (const Error&) {
                // An object MuPDF cannot read stays as it is.
            }
        }
        // Stream dictionaries hold the data's length; equal ones are told apart by the data.
        for_each_run(candidates, [&](auto run, auto end) {
            if (run->kind != kStream)
                return;
            for (auto c = run; c != end; ++c) {
                try {
                    c->hash = data_hash(doc, c->num, c->hash);
                } catch (const Error&) {
                    c->kind = kSkip;
                }
            }
        });

        std::vector<int> target(static_cast<std::size_t>(length));
        std::iota(target.begin(), target.end(), 0);
        bool merged = false;
        for_each_run(candidates, [&](auto run, auto end) {
            if (run->kind == kSkip)
                return;
            std::vector<int> survivors;  // the distinct objects of the run so far
            for (auto c = run; c != end; ++c) {
                auto same = std::find_if(survivors.begin(), survivors.end(), [&](int survivor) {
                    try {
                        return equal(doc, survivor, c->num, c->kind);
                    } catch (const Error&) {
                        return false;
                    }
                });
                if (same == survivors.end()) {
                    survivors.push_back(c->num);
                } else {
                    target[static_cast<std::size_t>(c->num)] = *same;
                    merged = true;
                }
            }
        });
        if (merged)
            redirect_references(doc, target);
    } catch (...) {
        // Merging only makes the file smaller. A reference already redirected names an equal
        // object, so whatever was done before the failure leaves the document as it reads.
    }
}

}  // namespace velumo::mu
