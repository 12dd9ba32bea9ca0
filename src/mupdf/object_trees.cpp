#include "object_trees.h"

#include <mupdf/pdf.h>

#include <unordered_set>
#include <vector>

#include "guard.h"
#include "holders.h"

namespace velumo::mu {

namespace {

pdf_obj* get(pdf_obj* dict, pdf_obj* key) {
    return call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, dict, key); });
}

int number_of(pdf_obj* obj) {
    return call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, obj); });
}

bool is_dict(pdf_obj* obj) {
    return call([&](fz_context* ctx) noexcept { return pdf_is_dict(ctx, obj); }) != 0;
}

// A node's kids: an array, or one kid by itself (a structure element's /K may be).
struct Kids {
    pdf_obj* value;
    int count;
    bool array;
};

Kids kids_of(pdf_obj* node, pdf_obj* key) {
    return call([&](fz_context* ctx) noexcept {
        pdf_obj* value = pdf_dict_get(ctx, node, key);
        if (pdf_is_array(ctx, value))
            return Kids{value, pdf_array_len(ctx, value), true};
        return Kids{value, pdf_is_dict(ctx, value) ? 1 : 0, false};
    });
}

pdf_obj* kid_at(const Kids& kids, int index) {
    if (!kids.array)
        return kids.value;
    return call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, kids.value, index); });
}

// A node of a tree whose kids are being walked.
struct Frame {
    ObjHolder node;
    pdf_obj* key;  // where its kids are
    int num;       // 0 for a direct object
    int depth;
    int next = 0;
};

class Mender {
public:
    explicit Mender(pdf_document* doc) : doc_(doc) {}

    void run() {
        outline();
        pdf_obj* form = root_entry("AcroForm");
        std::vector<int> fields;
        walk(form, PDF_NAME(Fields), PDF_NAME(Kids), "loop in form fields", &fields);
        const std::vector<int> annotations = annotations_on_pages();
        fields.insert(fields.end(), annotations.begin(), annotations.end());
        cut_chain_loops(fields, PDF_NAME(Parent), "loop in field or annotation parents");

        pdf_obj* names = root_entry("Names");
        const int trees = call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, names); });
        for (int i = 0; i < trees; ++i)
            walk(call([&](fz_context* ctx) noexcept { return pdf_dict_get_val(ctx, names, i); }), PDF_NAME(Kids),
                 PDF_NAME(Kids), "loop in name tree");
        walk(root_entry("PageLabels"), PDF_NAME(Kids), PDF_NAME(Kids), "loop in page labels");

        pdf_obj* structure = root_entry("StructTreeRoot");
        std::vector<int> elements;
        walk(structure, PDF_NAME(K), PDF_NAME(K), "loop in structure tree", &elements);
        cut_chain_loops(elements, PDF_NAME(P), "loop in structure parents");
        walk(get(structure, PDF_NAME(ParentTree)), PDF_NAME(Kids), PDF_NAME(Kids), "loop in structure parent tree");
        pdf_obj* ids = call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, structure, "IDTree"); });
        walk(ids, PDF_NAME(Kids), PDF_NAME(Kids), "loop in structure ID tree");
    }

private:
    pdf_obj* root_entry(const char* key) {
        return call([&](fz_context* ctx) noexcept {
            return pdf_dict_gets(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc_), PDF_NAME(Root)), key);
        });
    }

    // Removes dict's entry `key`, saying why as MuPDF says what it repairs.
    void cut(pdf_obj* dict, pdf_obj* key, const char* why) {
        call([&](fz_context* ctx) noexcept {
            const int owner = pdf_is_indirect(ctx, dict) ? pdf_to_num(ctx, dict) : pdf_obj_parent_num(ctx, dict);
            fz_warn(ctx, "%s: /%s of object %d removed", why, pdf_to_name(ctx, key), owner);
            pdf_dict_del(ctx, dict, key);
        });
    }

    // Bookmarks are chains (/First, then /Next) below each entry; every one belongs in one place.
    void outline() {
        pdf_obj* root = root_entry("Outlines");
        if (!is_dict(root))
            return;
        std::unordered_set<int> seen = {number_of(root)};
        struct Level {
            ObjHolder parent;
            int depth;
        };
        std::vector<Level> levels;
        levels.push_back({ObjHolder::keep(root), 1});
        while (!levels.empty()) {
            const Level level = std::move(levels.back());
            levels.pop_back();
            pdf_obj* parent = level.parent.get();
            pdf_obj* last = nullptr;
            for (pdf_obj* item = get(parent, PDF_NAME(First)); is_dict(item); item = get(item, PDF_NAME(Next))) {
                const int num = number_of(item);
                if (num && !seen.insert(num).second) {
                    end_chain(parent, last);
                    break;
                }
                if (get(item, PDF_NAME(First))) {
                    // Silently: reading the outline says it nests too deeply (outline.h).
                    if (level.depth >= kMaxTreeDepth)
                        call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, item, PDF_NAME(First)); });
                    else
                        levels.push_back({ObjHolder::keep(item), level.depth + 1});
                }
                last = item;
            }
        }
    }

    // The chain below `parent` ends at `last` (none: it has no entries left).
    void end_chain(pdf_obj* parent, pdf_obj* last) {
        if (!last) {
            cut(parent, PDF_NAME(First), "loop in outline");
            call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, parent, PDF_NAME(Last)); });
            return;
        }
        cut(last, PDF_NAME(Next), "loop in outline");
        call([&](fz_context* ctx) noexcept { pdf_dict_put(ctx, parent, PDF_NAME(Last), last); });
    }

    // Walks the tree below `root` (its kids under `root_key`, theirs under `kids_key`) depth first
    // without recursion, and collects the object numbers of the dictionaries met in `nodes`.
    void walk(pdf_obj* root, pdf_obj* root_key, pdf_obj* kids_key, const char* why, std::vector<int>* nodes = nullptr) {
        if (!is_dict(root))
            return;
        std::unordered_set<int> on_path;  // the nodes between the root and the current one
        std::unordered_set<int> walked;   // nodes whose kids were walked
        std::vector<Frame> stack;
        const int root_num = number_of(root);
        on_path.insert(root_num);
        walked.insert(root_num);
        stack.push_back(Frame{ObjHolder::keep(root), root_key, root_num, 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const Kids kids = kids_of(frame.node.get(), frame.key);
            if (frame.next >= kids.count) {
                on_path.erase(frame.num);
                stack.pop_back();
                continue;
            }
            pdf_obj* kid = kid_at(kids, frame.next);
            if (!is_dict(kid)) {
                ++frame.next;
                continue;
            }
            const int num = number_of(kid);
            const bool inner = kids_of(kid, kids_key).count > 0;
            if (num && (on_path.count(num) || (inner && walked.count(num)))) {
                remove_kid(frame, kids, why);
                continue;
            }
            ++frame.next;
            if (nodes && num)
                nodes->push_back(num);
            if (!inner)
                continue;
            const int depth = frame.depth + 1;
            if (depth >= kMaxTreeDepth) {
                cut(kid, kids_key, "tree nested too deep");
                continue;
            }
            if (num) {
                on_path.insert(num);
                walked.insert(num);
            }
            stack.push_back(Frame{ObjHolder::keep(kid), kids_key, num, depth});  // `frame` is gone from here on
        }
    }

    void remove_kid(const Frame& frame, const Kids& kids, const char* why) {
        if (!kids.array) {
            cut(frame.node.get(), frame.key, why);
            return;
        }
        const int index = frame.next;
        const int owner = frame.num;
        pdf_obj* array = kids.value;
        call([&](fz_context* ctx) noexcept {
            fz_warn(ctx, "%s: kid %d of object %d removed", why, index, owner);
            pdf_array_delete(ctx, array, index);
        });
    }

    // The object numbers of the annotations on the pages, whose /Parent chains MuPDF follows
    // when pages are rearranged. Each page and node is looked into once, however often the tree
    // lists it; MuPDF's page map would keep a page listed half a million times as often, more than
    // its reference count holds.
    std::vector<int> annotations_on_pages() {
        std::vector<int> found;
        std::unordered_set<int> seen;
        std::vector<ObjHolder> todo;
        if (pdf_obj* root = root_entry("Pages"))
            todo.push_back(ObjHolder::keep(root));
        while (!todo.empty()) {
            const ObjHolder node = std::move(todo.back());
            todo.pop_back();
            const int num = number_of(node.get());
            if (num && !seen.insert(num).second)
                continue;
            const bool inner =
                call([&](fz_context* ctx) noexcept {
                    return pdf_name_eq(ctx, pdf_dict_get(ctx, node.get(), PDF_NAME(Type)), PDF_NAME(Pages));
                }) != 0;
            const Kids kids = kids_of(node.get(), inner ? PDF_NAME(Kids) : PDF_NAME(Annots));
            for (int i = 0; kids.array && i < kids.count; ++i) {
                pdf_obj* kid = kid_at(kids, i);
                if (inner)
                    todo.push_back(ObjHolder::keep(kid));
                else if (const int annot = number_of(kid))
                    found.push_back(annot);
            }
        }
        return found;
    }

    // Follows the `key` links up from each object; a link back into the chain, or one more than
    // kMaxTreeDepth steps up, is cut. A chain met before is known to end.
    void cut_chain_loops(const std::vector<int>& starts, pdf_obj* key, const char* why) {
        std::unordered_set<int> ending;
        std::unordered_set<int> on_chain;
        std::vector<int> chain;
        for (const int start : starts) {
            if (ending.count(start))
                continue;
            on_chain.clear();
            chain.clear();
            auto node =
                ObjHolder::adopt(call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, doc_, start, 0); }));
            int num = start;
            for (int steps = 0;; ++steps) {
                if (num) {
                    if (ending.count(num))
                        break;
                    on_chain.insert(num);
                    chain.push_back(num);
                }
                pdf_obj* up = get(node.get(), key);
                if (!is_dict(up))
                    break;
                num = number_of(up);
                if ((num && on_chain.count(num)) || steps >= kMaxTreeDepth) {
                    cut(node.get(), key, why);
                    break;
                }
                node = ObjHolder::keep(up);
            }
            ending.insert(chain.begin(), chain.end());
        }
    }

    pdf_document* doc_;
};

}  // namespace

void mend_object_trees(pdf_document* doc) { Mender(doc).run(); }

}  // namespace velumo::mu
