#include "merged_outline.h"

#include <vector>

#include "engine/document/outline.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The link of a copied entry: a place in source becomes the same place on the copied page.
std::string moved_link(const mu::Document& target, const mu::Document& source, const std::string& uri, int first_page) {
    if (starts_with(uri, "http:") || starts_with(uri, "https:") || starts_with(uri, "mailto:"))
        return uri;
    if (!starts_with(uri, "#"))
        return {};
    fz_document* src = source.fz();
    fz_document* dst = target.fz();
    const char* link = uri.c_str();
    char* moved = mu::call([&](fz_context* ctx) noexcept {
        fz_link_dest dest = fz_resolve_link_dest(ctx, src, link);
        if (dest.loc.page < 0)
            return static_cast<char*>(nullptr);
        dest.loc.chapter = 0;
        dest.loc.page += first_page;
        return fz_format_link_uri(ctx, dst, dest);
    });
    if (!moved)
        return {};
    std::string result = moved;
    mu::call_quietly_in(mu::current_context(), [moved](fz_context* ctx) noexcept { fz_free(ctx, moved); });
    return result;
}

class OutlineWriter {
public:
    explicit OutlineWriter(mu::Document& doc)
        : iterator_(mu::OutlineIteratorHolder::adopt(
              mu::call([d = doc.fz()](fz_context* ctx) noexcept { return fz_new_outline_iterator(ctx, d); }))) {
        // To the place after the last top-level entry.
        while (step(fz_outline_iterator_next) == 0) {
        }
    }

    // Appends an entry at the current level; the writer stays after it.
    void append(const OutlineLink& entry) {
        fz_outline_item item = item_of(entry);
        fz_outline_iterator* it = iterator_.get();
        mu::call([&](fz_context* ctx) noexcept { fz_outline_iterator_insert(ctx, it, &item); });
        last_ = entry;
    }

    // Into the children of the entry just appended (none yet).
    void enter() {
        step(fz_outline_iterator_prev);
        step(fz_outline_iterator_down);
        parents_.push_back(last_);
    }

    // Back after the parent, now that its children are there, giving it its open state.
    void leave() {
        step(fz_outline_iterator_up);
        fz_outline_item item = item_of(parents_.back());
        fz_outline_iterator* it = iterator_.get();
        mu::call([&](fz_context* ctx) noexcept { fz_outline_iterator_update(ctx, it, &item); });
        parents_.pop_back();
        step(fz_outline_iterator_next);
    }

    int depth() const { return static_cast<int>(parents_.size()); }

private:
    int step(int (*move)(fz_context*, fz_outline_iterator*)) {
        fz_outline_iterator* it = iterator_.get();
        return mu::call([&](fz_context* ctx) noexcept { return move(ctx, it); });
    }

    static fz_outline_item item_of(const OutlineLink& entry) {
        return {const_cast<char*>(entry.title.c_str()),
                entry.uri.empty() ? nullptr : const_cast<char*>(entry.uri.c_str()), entry.open ? 1 : 0};
    }

    mu::OutlineIteratorHolder iterator_;
    std::vector<OutlineLink> parents_;  // the entries the writer is inside, outermost first
    OutlineLink last_;
};

}  // namespace

void append_merged_outline(mu::Document& target, const mu::Document& source, int first_page, const std::string& title) {
    std::vector<OutlineLink> entries;
    try {
        entries = read_outline_links(source);
    } catch (const std::exception&) {
        return;  // the pages come without it
    }
    if (entries.empty())
        return;
    OutlineWriter writer(target);
    const OutlineLink file{0, title, "#page=" + std::to_string(first_page + 1), false};
    writer.append(file);
    writer.enter();
    for (OutlineLink& entry : entries) {
        entry.uri = moved_link(target, source, entry.uri, first_page);
        while (writer.depth() > entry.level)
            writer.leave();
        if (writer.depth() < entry.level)
            writer.enter();
        writer.append(entry);
    }
    while (writer.depth() > 0)
        writer.leave();
}

}  // namespace velumo::engine
