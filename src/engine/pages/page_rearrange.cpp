#include "page_rearrange.h"

#include <cstring>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "form_tree.h"
#include "mupdf/guard.h"
#include "page_objects.h"

namespace velumo::engine {

namespace {

// What stays: the kept pages' object numbers, the annotations listed on them, and the names of
// the destinations that lead to one of them.
struct Kept {
    std::unordered_set<int> pages;
    std::set<int> annotations;
    std::unordered_set<std::string> names;
};

// Where a destination leads (an array whose first item is a page, or a name); or nothing.
struct Target {
    bool given = false;
    int page = 0;                // object number, for an explicit destination
    const char* name = nullptr;  // borrowed from the object, for a named one
    std::size_t length = 0;
};

Target target_of(fz_context* ctx, pdf_obj* dest) noexcept {
    if (pdf_is_string(ctx, dest))
        return Target{true, 0, pdf_to_str_buf(ctx, dest), pdf_to_str_len(ctx, dest)};
    if (dest)
        return Target{true, pdf_to_num(ctx, pdf_array_get(ctx, dest, 0)), nullptr, 0};
    return Target{};
}

bool leads_to_kept(const Target& target, const Kept& kept) {
    if (target.name)
        return kept.names.count(std::string(target.name, target.length)) != 0;
    return target.page != 0 && kept.pages.count(target.page) != 0;
}

// MuPDF's rule for an outline item, a link or a field: a GoTo action and a /Dest must both lead
// to something kept; an item without a /Dest keeps its place by its action alone.
bool destination_kept(pdf_obj* item, const Kept& kept) {
    struct Targets {
        Target action;
        Target dest;
    };
    const Targets t = mu::call([&](fz_context* ctx) noexcept {
        Targets found;
        pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))) {
            pdf_obj* d = pdf_dict_get(ctx, action, PDF_NAME(D));
            if (pdf_is_array(ctx, d) || pdf_is_string(ctx, d))
                found.action = target_of(ctx, d);
        }
        found.dest = target_of(ctx, pdf_dict_get(ctx, item, PDF_NAME(Dest)));
        return found;
    });
    if (t.action.given && !leads_to_kept(t.action, kept))
        return false;
    return !t.dest.given || leads_to_kept(t.dest, kept);
}

// The named destinations that lead to kept pages become the new catalog's /Names /Dests (MuPDF
// reads the old tree into one dictionary first).
void keep_named_destinations(pdf_document* doc, pdf_obj* catalog, Kept& kept) {
    auto old = mu::ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_load_name_tree(ctx, doc, PDF_NAME(Dests)); }));
    if (!old)
        return;
    pdf_obj* dests = old.get();
    pdf_obj* names = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* tree = pdf_dict_put_dict(ctx, pdf_dict_put_dict(ctx, catalog, PDF_NAME(Names), 1), PDF_NAME(Dests), 1);
        return pdf_dict_put_array(ctx, tree, PDF_NAME(Names), 32);
    });
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_len(ctx, dests); });
    for (int i = 0; i < count; ++i) {
        struct Entry {
            const char* name;
            int page;
        };
        const Entry e = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* value = pdf_dict_get_val(ctx, dests, i);
            pdf_obj* d = pdf_dict_get(ctx, value, PDF_NAME(D));
            return Entry{pdf_to_name(ctx, pdf_dict_get_key(ctx, dests, i)),
                         pdf_to_num(ctx, pdf_array_get(ctx, d ? d : value, 0))};
        });
        if (e.page == 0 || !kept.pages.count(e.page))
            continue;
        kept.names.insert(e.name);
        mu::call([&](fz_context* ctx) noexcept {
            pdf_array_push_string(ctx, names, e.name, std::strlen(e.name));
            pdf_array_push(ctx, names, pdf_dict_get_val(ctx, dests, i));
        });
    }
}

// The annotations of a kept page: links leading to a page that went are removed; widgets are
// gathered for the form.
void keep_links(pdf_obj* page, const Kept& kept, std::vector<pdf_obj*>& widgets) {
    pdf_obj* annots = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, page, PDF_NAME(Annots)); });
    const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
    for (int i = count - 1; i >= 0; --i) {
        struct Annot {
            pdf_obj* obj;
            bool link;
            bool widget;
        };
        const Annot a = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* o = pdf_array_get(ctx, annots, i);
            pdf_obj* subtype = pdf_dict_get(ctx, o, PDF_NAME(Subtype));
            return Annot{o, pdf_name_eq(ctx, subtype, PDF_NAME(Link)) != 0, subtype == PDF_NAME(Widget)};
        });
        if (a.link && !destination_kept(a.obj, kept))
            mu::call([&](fz_context* ctx) noexcept { pdf_array_delete(ctx, annots, i); });
        else if (a.widget)
            widgets.push_back(a.obj);
    }
}

// A field's kids that are widgets on no kept page go, and a field left without kids goes from
// its parent; walked without recursion, a loop or a second way into a subtree cut.
void strip_stale_widgets(pdf_obj* field, const Kept& kept, std::unordered_set<int>& seen) {
    struct Frame {
        pdf_obj* kids;
        int next;  // counting down, so deleting keeps the later indexes
    };
    auto kids_of = [](pdf_obj* node) {
        return mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
            return pdf_is_array(ctx, kids) ? kids : nullptr;
        });
    };
    auto length = [](pdf_obj* array) {
        return mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, array); });
    };
    pdf_obj* top = kids_of(field);
    if (!top)
        return;
    std::vector<Frame> stack = {{top, length(top) - 1}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < 0) {
            const bool emptied = stack.size() > 1 && length(frame.kids) == 0;
            stack.pop_back();
            // The field whose kids these were stands just after the parent frame's next kid.
            if (emptied) {
                Frame& parent = stack.back();
                pdf_obj* list = parent.kids;
                const int at = parent.next + 1;
                mu::call([&](fz_context* ctx) noexcept { pdf_array_delete(ctx, list, at); });
            }
            continue;
        }
        pdf_obj* list = frame.kids;
        const int at = frame.next--;
        struct Kid {
            pdf_obj* obj;
            int num;
        };
        const Kid kid = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* k = pdf_array_get(ctx, list, at);
            return Kid{k, pdf_to_num(ctx, k)};
        });
        if (kid.num != 0 && !seen.insert(kid.num).second)
            continue;
        // A field with kids is dropped once its kids are done, when none of them stayed.
        if (pdf_obj* grandkids = kids_of(kid.obj)) {
            stack.push_back({grandkids, length(grandkids) - 1});
            continue;
        }
        if (!kept.annotations.count(kid.num))
            mu::call([&](fz_context* ctx) noexcept { pdf_array_delete(ctx, list, at); });
    }
}

// The topmost field above a widget, following /Parent at most as deep as a form can nest.
pdf_obj* root_field(pdf_obj* widget) {
    std::unordered_set<int> seen;
    pdf_obj* field = widget;
    for (int depth = 0; depth < 64; ++depth) {
        struct Up {
            pdf_obj* parent;
            int num;
        };
        const Up up = mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* parent = pdf_dict_get(ctx, field, PDF_NAME(Parent));
            return Up{pdf_is_dict(ctx, parent) ? parent : nullptr, pdf_to_num(ctx, parent)};
        });
        if (!up.parent || (up.num != 0 && !seen.insert(up.num).second))
            break;
        field = up.parent;
    }
    return field;
}

void keep_fields(const std::vector<pdf_obj*>& widgets, const Kept& kept) {
    std::unordered_set<int> stripped;
    for (pdf_obj* widget : widgets) {
        pdf_obj* field = root_field(widget);
        const int num = mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, field); });
        if (num == 0 || stripped.insert(num).second) {
            std::unordered_set<int> seen;
            strip_stale_widgets(field, kept, seen);
        }
    }
    for (pdf_obj* widget : widgets)
        if (!destination_kept(widget, kept))
            mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, widget, PDF_NAME(A)); });
}

// The outline keeps the items that lead to kept pages, and those that have kept children (they
// lose their own target); as MuPDF keeps it, each level counts its items. Walked without
// recursion: an item met twice ends its list.
bool keep_outline(pdf_obj* outlines, const Kept& kept) {
    struct Level {
        pdf_obj* parent;
        pdf_obj* current;
        pdf_obj* first = nullptr;
        pdf_obj* last = nullptr;
        int count = 0;
        int children = -1;  // kept children of `current` once its own level is done; -1: not yet
    };
    auto get = [](pdf_obj* dict, pdf_obj* key) {
        return mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* value = pdf_dict_get(ctx, dict, key);
            return pdf_is_dict(ctx, value) ? value : nullptr;
        });
    };
    if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_dict(ctx, outlines); }))
        return false;
    std::unordered_set<int> seen;
    std::vector<Level> levels = {{outlines, get(outlines, PDF_NAME(First))}};
    int kept_at_top = 0;
    while (!levels.empty()) {
        Level& level = levels.back();
        pdf_obj* current = level.current;
        const int num = current ? mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, current); }) : 0;
        if (current && level.children < 0 && num != 0 && !seen.insert(num).second)
            current = level.current = nullptr;  // a loop: the list ends here
        if (!current) {
            const Level done = level;
            levels.pop_back();
            pdf_obj* parent = done.parent;
            mu::call([&](fz_context* ctx) noexcept {
                if (done.count == 0) {
                    pdf_dict_del(ctx, parent, PDF_NAME(First));
                    pdf_dict_del(ctx, parent, PDF_NAME(Last));
                    pdf_dict_del(ctx, parent, PDF_NAME(Count));
                    return;
                }
                const int old = pdf_dict_get_int(ctx, parent, PDF_NAME(Count));
                pdf_dict_put(ctx, parent, PDF_NAME(First), done.first);
                pdf_dict_put(ctx, parent, PDF_NAME(Last), done.last);
                pdf_dict_put_int(ctx, parent, PDF_NAME(Count), old > 0 ? done.count : -done.count);
                pdf_dict_del(ctx, done.last, PDF_NAME(Next));
            });
            if (levels.empty())
                kept_at_top = done.count;
            else
                levels.back().children = done.count;
            continue;
        }
        if (level.children < 0) {
            levels.push_back({current, get(current, PDF_NAME(First))});
            continue;
        }
        const int children = level.children;
        level.children = -1;
        pdf_obj* next = get(current, PDF_NAME(Next));
        if (destination_kept(current, kept) || children > 0) {
            if (!destination_kept(current, kept))
                mu::call([&](fz_context* ctx) noexcept {
                    pdf_dict_del(ctx, current, PDF_NAME(Dest));
                    pdf_dict_del(ctx, current, PDF_NAME(A));
                });
            pdf_obj* previous = level.last;
            mu::call([&](fz_context* ctx) noexcept {
                if (previous) {
                    pdf_dict_put(ctx, previous, PDF_NAME(Next), current);
                    pdf_dict_put(ctx, current, PDF_NAME(Prev), previous);
                } else {
                    pdf_dict_del(ctx, current, PDF_NAME(Prev));
                }
            });
            if (!level.first)
                level.first = current;
            level.last = current;
            ++level.count;
        }
        level.current = next;
    }
    return kept_at_top > 0;
}

}  // namespace

void hang_under_root(mu::Document& doc, const std::vector<pdf_obj*>& pages) {
    pdf_document* d = doc.pdf();
    const int count = static_cast<int>(pages.size());
    pdf_obj* const* list = pages.data();
    auto kids = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_array(ctx, d, count); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Pages");
        for (int i = 0; i < count; ++i) {
            pdf_flatten_inheritable_page_items(ctx, list[i]);
            pdf_array_push(ctx, kids.get(), list[i]);
        }
        for (int i = 0; i < count; ++i)
            pdf_dict_put(ctx, list[i], PDF_NAME(Parent), root);
        pdf_dict_put(ctx, root, PDF_NAME(Kids), kids.get());
        pdf_dict_put_int(ctx, root, PDF_NAME(Count), count);
    });
}

void rearrange_pages(mu::Document& doc, const std::vector<int>& order) {
    pdf_document* d = doc.pdf();
    const std::vector<mu::ObjHolder> pages = page_objects(doc);
    std::vector<pdf_obj*> sequence;
    Kept kept;
    for (int index : order) {
        pdf_obj* page = pages[static_cast<std::size_t>(index)].get();
        sequence.push_back(page);
        kept.pages.insert(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, page); }));
    }
    for (pdf_obj* page : sequence) {
        pdf_obj* annots = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, page, PDF_NAME(Annots)); });
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, annots); });
        for (int a = 0; a < count; ++a)
            kept.annotations.insert(
                mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_array_get(ctx, annots, a)); }));
    }
    kept.annotations.erase(0);
    auto form = mu::ObjHolder::keep(
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm"); }));

    // As MuPDF rearranges: a new catalog keeps the page tree, the outline and the optional
    // content (tidy_after_removal puts back what else may stay).
    auto catalog = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* old = pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root));
        pdf_obj* fresh = pdf_new_dict(ctx, d, 4);
        static pdf_obj* const kept_keys[] = {PDF_NAME(Type), PDF_NAME(Pages), PDF_NAME(Outlines),
                                             PDF_NAME(OCProperties)};
        for (pdf_obj* key : kept_keys)
            if (pdf_obj* value = pdf_dict_get(ctx, old, key))
                pdf_dict_put(ctx, fresh, key, value);
        return fresh;
    }));
    keep_named_destinations(d, catalog.get(), kept);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_update_object(ctx, d, pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root))),
                          catalog.get());
    });
    hang_under_root(doc, sequence);

    std::vector<pdf_obj*> widgets;
    for (pdf_obj* page : sequence)
        keep_links(page, kept, widgets);
    keep_fields(widgets, kept);
    pdf_obj* outlines =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, catalog.get(), PDF_NAME(Outlines)); });
    if (!keep_outline(outlines, kept))
        mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, catalog.get(), PDF_NAME(Outlines)); });
    mu::call([&](fz_context* ctx) noexcept { pdf_sync_open_pages(ctx, d); });

    if (!form)
        return;
    pdf_obj* f = form.get();
    pdf_obj* fields = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get(ctx, f, PDF_NAME(Fields)); });
    const std::set<int> kept_fields = prune_fields(fields, kept.annotations);
    mu::call([&](fz_context* ctx) noexcept {
        // The calculation order names fields; one that went must not hold on to it.
        pdf_obj* order_of_calculation = pdf_dict_get(ctx, f, PDF_NAME(CO));
        for (int i = pdf_array_len(ctx, order_of_calculation) - 1; i >= 0; --i)
            if (!kept_fields.count(pdf_to_num(ctx, pdf_array_get(ctx, order_of_calculation, i))))
                pdf_array_delete(ctx, order_of_calculation, i);
        pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Root)), PDF_NAME(AcroForm), f);
    });
}

}  // namespace velumo::engine
