#include "page_tree.h"

#include <mupdf/pdf.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "error.h"
#include "guard.h"
#include "holders.h"

namespace velumo::mu {

namespace {

[[noreturn]] void refuse(const std::string& what) { throw Error(what, FZ_ERROR_LIMIT); }

// What a kid of a page tree node is.
struct Kid {
    pdf_obj* dict;  // resolved; null when the kid is no dictionary
    int num;        // object number, 0 for a direct object
    bool is_node;   // an inner node (/Type /Pages, or no /Type and a /Kids array)
    bool typed;     // has a /Type
    // Counted as a page by other readers, though it cannot be one: an object the file has that
    // MuPDF cannot parse, or a stream of the file's own structure.
    bool stand_in;
};

Kid read_kid(pdf_obj* ref, const std::unordered_set<int>& unreadable) {
    return call([&](fz_context* ctx) noexcept {
        Kid kid{nullptr, pdf_to_num(ctx, ref), false, false, false};
        if (kid.num && unreadable.count(kid.num)) {
            kid.stand_in = true;
            return kid;
        }
        pdf_obj* dict = pdf_resolve_indirect(ctx, ref);
        if (!pdf_is_dict(ctx, dict)) {
            // A page whose object is lost (cut off with the end of the file, or unparsable) is
            // still a page to MuPDF, which shows it blank.
            kid.stand_in = kid.num > 0 && (!dict || pdf_is_null(ctx, dict));
            return kid;
        }
        kid.dict = dict;
        pdf_obj* type = pdf_dict_get(ctx, dict, PDF_NAME(Type));
        kid.typed = pdf_is_name(ctx, type);
        kid.stand_in = pdf_name_eq(ctx, type, PDF_NAME(ObjStm)) || pdf_name_eq(ctx, type, PDF_NAME(XRef));
        kid.is_node = kid.typed ? pdf_name_eq(ctx, type, PDF_NAME(Pages))
                                : pdf_is_array(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Kids)));
        return kid;
    });
}

// An inner node being counted: its kids are read one after another.
struct Frame {
    ObjHolder node;
    int num;
    int next = 0;
    long long pages = 0;
};

class Walk {
public:
    Walk(pdf_document* doc, const std::unordered_set<int>& unreadable) : doc_(doc), unreadable_(unreadable) {}

    bool run() {
        pdf_obj* root_ref = call([&](fz_context* ctx) noexcept {
            return pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc_), PDF_NAME(Root)), PDF_NAME(Pages));
        });
        const Kid root = read_kid(root_ref, unreadable_);
        if (!root.dict || root.stand_in)
            return false;  // no page tree: no pages
        if (!root.is_node) {
            put_under_new_root(root_ref, root);
            return true;
        }
        if (!root.typed) {
            pdf_obj* dict = root.dict;
            call([&](fz_context* ctx) noexcept { pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Pages)); });
            mended_ = true;
        }
        enter(root);
        while (!stack_.empty())
            step();
        return mended_;
    }

private:
    void enter(const Kid& kid) {
        if (static_cast<int>(stack_.size()) >= kMaxPageTreeDepth)
            refuse("page tree nested deeper than " + std::to_string(kMaxPageTreeDepth) + " levels");
        if (kid.num)
            on_path_.insert(kid.num);
        stack_.push_back(Frame{ObjHolder::keep(kid.dict), kid.num});
    }

    void add_pages(Frame& frame, long long pages) {
        frame.pages += pages;
        if (frame.pages > kMaxPages)
            refuse("page tree holds more than " + std::to_string(kMaxPages) + " pages");
    }

    void step() {
        Frame& frame = stack_.back();
        pdf_obj* node = frame.node.get();
        const int index = frame.next;
        struct Entry {
            bool past_end;
            pdf_obj* ref;
        };
        const Entry entry = call([&](fz_context* ctx) noexcept {
            pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
            return Entry{index >= pdf_array_len(ctx, kids), pdf_array_get(ctx, kids, index)};
        });
        if (entry.past_end) {
            finish();
            return;
        }
        const Kid kid = read_kid(entry.ref, unreadable_);
        if (kid.stand_in) {
            put_blank_page(node, frame.num, index);
            ++frame.next;
            add_pages(frame, 1);
            return;
        }
        if (!kid.dict || (kid.num && on_path_.count(kid.num))) {
            call([&](fz_context* ctx) noexcept {
                pdf_array_delete(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), index);
            });
            mended_ = true;
            return;
        }
        ++frame.next;
        if (!kid.typed) {
            pdf_obj* dict = kid.dict;
            const bool inner = kid.is_node;
            call([&](fz_context* ctx) noexcept {
                pdf_dict_put(ctx, dict, PDF_NAME(Type), inner ? PDF_NAME(Pages) : PDF_NAME(Page));
            });
            mended_ = true;
        }
        if (!kid.is_node) {
            add_pages(frame, 1);
        } else if (auto counted = counted_.find(kid.num); kid.num && counted != counted_.end()) {
            add_pages(frame, counted->second);
        } else {
            enter(kid);
        }
    }

    // The node's kids are all counted: its /Count says so, and its parent adds them.
    void finish() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        pdf_obj* node = frame.node.get();
        const int pages = static_cast<int>(frame.pages);
        const bool wrong = call([&](fz_context* ctx) noexcept {
            pdf_obj* count = pdf_dict_get(ctx, node, PDF_NAME(Count));
            if (pdf_is_int(ctx, count) && pdf_to_int(ctx, count) == pages)
                return false;
            pdf_dict_put_int(ctx, node, PDF_NAME(Count), pages);
            return true;
        });
        mended_ = mended_ || wrong;
        if (frame.num) {
            on_path_.erase(frame.num);
            counted_[frame.num] = frame.pages;
        }
        if (!stack_.empty())
            add_pages(stack_.back(), frame.pages);
    }

    // Other readers keep such a kid as a page; a blank one in its place keeps every later page's
    // number, and a stream of the file's structure is not written as a page. The page names its
    // node by reference: a node's own dictionary put in it would be taken as part of the page
    // (MuPDF files a dictionary's later changes under the object it was last put in), and the
    // node's mended kids would be written as the page.
    void put_blank_page(pdf_obj* node, int node_num, int index) {
        pdf_document* doc = doc_;
        call([&](fz_context* ctx) noexcept {
            pdf_obj* page = pdf_add_new_dict(ctx, doc, 2);
            pdf_dict_put(ctx, page, PDF_NAME(Type), PDF_NAME(Page));
            if (node_num)
                pdf_dict_put_drop(ctx, page, PDF_NAME(Parent), pdf_new_indirect(ctx, doc, node_num, 0));
            pdf_array_put_drop(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), index, page);
        });
        mended_ = true;
    }

    void put_under_new_root(pdf_obj* page_ref, const Kid& page) {
        pdf_document* doc = doc_;
        pdf_obj* dict = page.dict;
        const bool typed = page.typed;
        call([&](fz_context* ctx) noexcept {
            pdf_obj* root = pdf_add_new_dict(ctx, doc, 3);
            pdf_dict_put(ctx, root, PDF_NAME(Type), PDF_NAME(Pages));
            pdf_dict_put_int(ctx, root, PDF_NAME(Count), 1);
            pdf_array_push(ctx, pdf_dict_put_array(ctx, root, PDF_NAME(Kids), 1), page_ref);
            pdf_dict_put(ctx, dict, PDF_NAME(Parent), root);
            if (!typed)
                pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Page));
            pdf_dict_put_drop(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Pages), root);
        });
    }

    pdf_document* doc_;
    const std::unordered_set<int>& unreadable_;
    std::vector<Frame> stack_;
    std::unordered_set<int> on_path_;             // inner nodes between the root and the current one
    std::unordered_map<int, long long> counted_;  // pages below inner nodes already counted
    bool mended_ = false;
};

}  // namespace

bool mend_page_tree(pdf_document* doc, const std::unordered_set<int>& unreadable) {
    return Walk(doc, unreadable).run();
}

}  // namespace velumo::mu
