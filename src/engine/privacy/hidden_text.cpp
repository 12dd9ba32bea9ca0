// Text a reader does not see: drawn invisibly where no scanned picture lies under it (a text
// recognition layer does), covered by an opaque fill or picture drawn after it, or wholly outside
// the page. Found by drawing the page's content to a recording device; removed character by
// character with MuPDF's content filter, which leaves everything else as it was drawn.

#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "detail/hidden_sweeps.h"
#include "mupdf/callback.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

Rect rect_of(fz_rect r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Accepts quarter turns as well as upright matrices: a turn by 90 degrees has a and d at 0 and
// still maps upright rectangles to upright rectangles. The small tolerance allows for rounding in
// concatenated matrices.
bool axis_aligned(fz_matrix m) {
    return (std::fabs(m.b) < 1e-4 && std::fabs(m.c) < 1e-4) || (std::fabs(m.a) < 1e-4 && std::fabs(m.d) < 1e-4);
}

// One drawn character. The order comes from the same counter as a Cover's, so the two can be
// compared. The origin is what remove_if_hidden later finds the character by, and unicode is set
// to -1 once it has been found.
struct Glyph {
    int order = 0;
    int unicode = 0;
    Rect box;  // page space
    fz_point origin;
    bool invisible = false;
};

// An area that whatever was drawn before it, under it, cannot show through.
struct Cover {
    int order = 0;
    Rect area;
};

// What one page's content draws, in drawing order.
class Recorder {
public:
    std::vector<Glyph> glyphs;
    std::vector<Cover> covers;
    std::vector<Rect> pictures;

    void text(const fz_text* text, fz_matrix ctm, bool invisible) {
        // What is drawn while a soft mask or a pattern tile is being defined is not recorded, as
        // it does not appear on the page in that form.
        if (hidden_from_view())
            return;
        for (const fz_text_span* span = text->head; span; span = span->next) {
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                if (item.ucs < 0 || item.ucs == ' ')
                    continue;  // a space hides nothing
                // The span's matrix holds size and slant for all its items, and each item has its
                // own position, so the translation is replaced before the page matrix is applied.
                fz_matrix trm = span->trm;
                trm.e = item.x;
                trm.f = item.y;
                const fz_matrix placed = fz_concat(trm, ctm);
                const fz_rect box = mu::call([&](fz_context* c) noexcept {
                    // An item can have a negative glyph number when it shares the glyph of another
                    // character. Glyph 0 is measured instead, so that it still gets a box.
                    return fz_bound_glyph(c, span->font, std::max(item.gid, 0), placed);
                });
                glyphs.push_back({++order_, item.ucs, rect_of(box),
                                  fz_transform_point(fz_make_point(item.x, item.y), ctm), invisible});
            }
        }
    }

    void fill(const Rect& area, float alpha) {
        // A fill counts as a cover only if nothing can show through or around it: full opacity, no
        // transparent group open, and no clip of unknown shape. It is cut to the current clip, so
        // a fill from 0 to 100 under a clip from 0 to 50 covers 0 to 50.
        if (!hidden_from_view() && alpha >= 1 && transparent_ == 0 && irregular_clips_ == 0)
            covers.push_back({++order_, clipped(area)});
    }

    void picture(const Rect& area, bool opaque, float alpha) {
        if (hidden_from_view())
            return;
        // Kept even when the picture is not opaque: this list tells whether invisible text lies
        // over a scan, for which transparency does not matter. Only an opaque one goes on to be a
        // cover.
        pictures.push_back(clipped(area));
        if (opaque)
            fill(area, alpha);
    }

    // Each push leaves one flag on irregular_, which tells pop_clip what to undo. A rectangle is
    // stored already cut by the one around it: 0 to 100 and then 50 to 200 stores 50 to 100. Any
    // other shape is only counted and holds back covers until it is popped.
    void push_clip(const Rect* rectangle) {
        if (rectangle)
            clips_.push_back(clips_.empty() ? *rectangle : clips_.back().intersected(*rectangle));
        else
            ++irregular_clips_, irregular_.push_back(true);
        if (rectangle)
            irregular_.push_back(false);
    }
    // Undoes the latest push, whichever sort it was. After a rectangle and then a text clip, the
    // first pop lowers the count and the second removes the rectangle. A pop without a push is
    // ignored.
    void pop_clip() {
        if (irregular_.empty())
            return;
        if (irregular_.back())
            --irregular_clips_;
        else if (!clips_.empty())
            clips_.pop_back();
        irregular_.pop_back();
    }
    // A count and not a flag, since groups nest: a normal group inside a transparent one still
    // lets things show through.
    void begin_group(bool transparent) { groups_.push_back(transparent), transparent_ += transparent; }
    void end_group() {
        if (!groups_.empty())
            transparent_ -= groups_.back(), groups_.pop_back();
    }
    // A soft mask's own drawing shows nothing; the mask then clips what follows until pop_clip.
    void begin_mask() { ++mask_definitions_; }
    void end_mask() {
        mask_definitions_ = std::max(0, mask_definitions_ - 1);
        // Recorded as a clip of unknown shape, because MuPDF ends the masked drawing with an
        // ordinary pop_clip, which then finds its matching entry.
        push_clip(nullptr);
    }
    void begin_tile() { ++tiles_; }
    void end_tile() { tiles_ = std::max(0, tiles_ - 1); }

private:
    bool hidden_from_view() const { return mask_definitions_ > 0 || tiles_ > 0; }
    // The last stored rectangle already includes the ones around it, so one intersection is
    // enough.
    Rect clipped(const Rect& area) const { return clips_.empty() ? area : area.intersected(clips_.back()); }

    int order_ = 0;
    std::vector<Rect> clips_;
    std::vector<bool> irregular_;
    int irregular_clips_ = 0;
    std::vector<bool> groups_;
    int transparent_ = 0;
    int mask_definitions_ = 0;
    int tiles_ = 0;
};

// The fz_device has to be the first member: MuPDF hands back a pointer to it, and recorder_of
// casts that pointer to the whole struct. The recorder is not owned.
struct RecordingDevice {
    fz_device super;
    Recorder* recorder;
};

// Whether a path is one axis-aligned rectangle, and which.
struct RectangleWalk {
    int points = 0;
    bool rectangle = true;
    // Room for four corners and a line back to the first.
    fz_point corners[5];
};

void walk_move(fz_context*, void* arg, float x, float y) {
    auto* walk = static_cast<RectangleWalk*>(arg);
    // A second move would start another subpath, so the path is no longer one rectangle.
    if (walk->points != 0)
        walk->rectangle = false;
    else
        walk->corners[walk->points++] = {x, y};
}
void walk_line(fz_context*, void* arg, float x, float y) {
    auto* walk = static_cast<RectangleWalk*>(arg);
    if (walk->points >= 5)
        walk->rectangle = false;
    else
        walk->corners[walk->points++] = {x, y};
}
void walk_curve(fz_context*, void* arg, float, float, float, float, float, float) {
    static_cast<RectangleWalk*>(arg)->rectangle = false;
}
// Adds no point: four corners closed by this operator stay four, which path_rectangle accepts.
void walk_close(fz_context*, void*) {}
void walk_rect(fz_context*, void* arg, float x0, float y0, float x1, float y1) {
    auto* walk = static_cast<RectangleWalk*>(arg);
    if (walk->points != 0)
        walk->rectangle = false;
    walk->corners[0] = {x0, y0};
    walk->corners[1] = {x1, y0};
    walk->corners[2] = {x1, y1};
    walk->corners[3] = {x0, y1};
    // Counted as four points, so that a move or another rectangle after it is turned down.
    walk->points = 4;
}

// The empty entries are the shorthand curves. For these fz_walk_path calls the general curve
// function, which rules the path out.
const fz_path_walker kRectangleWalker = {walk_move, walk_line, walk_curve, walk_close,
                                         nullptr,   nullptr,   nullptr,    walk_rect};

// The rectangle a path outlines, in device space; nothing for any other shape.
bool path_rectangle(fz_context* ctx, const fz_path* path, fz_matrix ctm, fz_rect* out) {
    RectangleWalk walk;
    fz_walk_path(ctx, path, &kRectangleWalker, &walk);
    if (!walk.rectangle || walk.points < 4 || !axis_aligned(ctm))
        return false;
    // The null stroke state asks for the bounds of the filled area, with no line width added.
    const fz_rect box = fz_bound_path(ctx, path, nullptr, ctm);
    for (int i = 0; i < walk.points; ++i) {
        const fz_point p = fz_transform_point(walk.corners[i], ctm);
        const bool on_x = std::fabs(p.x - box.x0) < 0.01f || std::fabs(p.x - box.x1) < 0.01f;
        const bool on_y = std::fabs(p.y - box.y0) < 0.01f || std::fabs(p.y - box.y1) < 0.01f;
        if (!on_x || !on_y)
            return false;
    }
    *out = box;
    return true;
}

Recorder& recorder_of(fz_device* dev) { return *reinterpret_cast<RecordingDevice*>(dev)->recorder; }

// Each callback does its C++ work inside run_callback and hands a failure to MuPDF afterwards.
template <class Body>
void record(fz_context* ctx, Body body) {
    // A C++ exception must not pass through MuPDF's C frames, and a jump out of the body would
    // skip its destructors. So the body is finished, and its failure caught, before MuPDF's own
    // error is raised.
    const mu::CallbackFailure failure = mu::run_callback(body);
    if (failure.failed)
        mu::throw_into_mupdf(ctx, failure);
}

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace*, const float*, float,
               fz_color_params) {
    record(ctx, [&] { recorder_of(dev).text(text, ctm, false); });
}
void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                 fz_colorspace*, const float*, float, fz_color_params) {
    record(ctx, [&] { recorder_of(dev).text(text, ctm, false); });
}
// MuPDF calls this for text in the invisible rendering mode, the one text recognition layers use.
void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    record(ctx, [&] { recorder_of(dev).text(text, ctm, true); });
}
void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm, fz_colorspace*, const float*,
               float alpha, fz_color_params) {
    fz_rect area;
    if (path_rectangle(ctx, path, ctm, &area))
        record(ctx, [&] { recorder_of(dev).fill(rect_of(area), alpha); });
}
void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params) {
    // A soft mask, a colour key or a stencil lets the ground show through. A picture turned by 45
    // degrees is excluded too, because its bounding box is larger than the picture and would seem
    // to cover text beside it.
    const bool opaque = axis_aligned(ctm) && !image->mask && !image->use_colorkey && !image->imagemask;
    // An image is drawn into the unit square, so its matrix alone gives its place on the page.
    const fz_rect area = fz_transform_rect(fz_unit_rect, ctm);
    record(ctx, [&] { recorder_of(dev).picture(rect_of(area), opaque, alpha); });
}
void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm, fz_rect) {
    fz_rect area;
    const bool rectangle = path_rectangle(ctx, path, ctm, &area);
    record(ctx, [&] {
        const Rect r = rect_of(area);
        recorder_of(dev).push_clip(rectangle ? &r : nullptr);
    });
}
// Clips by strokes, text and image masks are noted without their shape. They cannot be left out,
// as each is followed by a pop_clip of its own.
void clip_other(fz_context* ctx, fz_device* dev) {
    record(ctx, [&] { recorder_of(dev).push_clip(nullptr); });
}
void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path*, const fz_stroke_state*, fz_matrix, fz_rect) {
    clip_other(ctx, dev);
}
void clip_text(fz_context* ctx, fz_device* dev, const fz_text*, fz_matrix, fz_rect) { clip_other(ctx, dev); }
void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix, fz_rect) {
    clip_other(ctx, dev);
}
void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image*, fz_matrix, fz_rect) { clip_other(ctx, dev); }
void pop_clip(fz_context* ctx, fz_device* dev) {
    record(ctx, [&] { recorder_of(dev).pop_clip(); });
}
void begin_mask(fz_context* ctx, fz_device* dev, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
    record(ctx, [&] { recorder_of(dev).begin_mask(); });
}
void end_mask(fz_context* ctx, fz_device* dev, fz_function*) {
    record(ctx, [&] { recorder_of(dev).end_mask(); });
}
void begin_group(fz_context* ctx, fz_device* dev, fz_rect, fz_colorspace*, int, int, int blendmode, float alpha) {
    // A group shows what lies below it when it has an opacity under 1 or a blend mode other than
    // normal; covers inside such a group are not recorded.
    record(ctx, [&] { recorder_of(dev).begin_group(alpha < 1 || blendmode != FZ_BLEND_NORMAL); });
}
void end_group(fz_context* ctx, fz_device* dev) {
    record(ctx, [&] { recorder_of(dev).end_group(); });
}
int begin_tile(fz_context* ctx, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int) {
    record(ctx, [&] { recorder_of(dev).begin_tile(); });
    // 0 tells MuPDF that no finished tile is at hand, so it draws the tile's content and then
    // calls end_tile.
    return 0;
}
void end_tile(fz_context* ctx, fz_device* dev) {
    record(ctx, [&] { recorder_of(dev).end_tile(); });
}

// The page's content drawn into a recorder, in page space.
Recorder recorded(pdf_page* page) {
    Recorder recorder;
    auto device = mu::DeviceHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        // The new device starts zeroed, and MuPDF skips callbacks that are null. Shadings and
        // stencil images are therefore not recorded, neither as covers nor as pictures.
        auto* dev = fz_new_derived_device(ctx, RecordingDevice);
        // Points to the local above, which holds because the device is closed before the function
        // returns.
        dev->recorder = &recorder;
        dev->super.fill_text = fill_text;
        dev->super.stroke_text = stroke_text;
        dev->super.ignore_text = ignore_text;
        dev->super.fill_path = fill_path;
        dev->super.fill_image = fill_image;
        dev->super.clip_path = clip_path;
        dev->super.clip_stroke_path = clip_stroke_path;
        dev->super.clip_text = clip_text;
        dev->super.clip_stroke_text = clip_stroke_text;
        dev->super.clip_image_mask = clip_image_mask;
        dev->super.pop_clip = pop_clip;
        dev->super.begin_mask = begin_mask;
        dev->super.end_mask = end_mask;
        dev->super.begin_group = begin_group;
        dev->super.end_group = end_group;
        dev->super.begin_tile = begin_tile;
        dev->super.end_tile = end_tile;
        return &dev->super;
    }));
    fz_device* dev = device.get();
    mu::call([&](fz_context* ctx) noexcept {
        // Runs the page's own content without annotations or widgets. The identity matrix leaves
        // only the page's own transform, so positions match those of pdf_bound_page and
        // pdf_page_transform.
        fz_run_page_contents(ctx, &page->super, dev, fz_identity, nullptr);
        fz_close_device(ctx, dev);
    });
    return recorder;
}

// Takes the given share off each side: a box of 10 by 20 shrunk by 0.1 becomes 8 by 16 with the
// same centre.
Rect shrunk(const Rect& r, double by) {
    const double dx = r.width() * by, dy = r.height() * by;
    return {r.x0 + dx, r.y0 + dy, r.x1 - dx, r.y1 - dy};
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// The glyphs of the page no reader sees.
std::vector<Glyph> hidden_glyphs(const Recorder& page, const Rect& bounds) {
    std::vector<Glyph> hidden;
    for (const Glyph& glyph : page.glyphs) {
        // Glyph boxes are looser than the ink, so a tenth of each side is ignored. A box from 0 to
        // 10 becomes 1 to 9 and counts as covered by a fill from 1 to 10. On a page 595 wide, a
        // box from 592 to 602 still reaches onto the page as 593 to 601.
        const Rect box = shrunk(glyph.box, 0.1);
        const Point centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
        bool unseen = !box.overlaps(bounds);
        if (glyph.invisible) {
            bool over_picture = false;
            // The centre decides, so recognised text may stick out of the scan a little. The
            // drawing order of the picture is not asked for. Text outside the page stays unseen
            // even over a picture.
            for (const Rect& picture : page.pictures)
                over_picture = over_picture || picture.contains(centre);
            unseen = unseen || !over_picture;
        } else {
            for (const Cover& cover : page.covers)
                unseen = unseen || (cover.order > glyph.order && inside(box, cover.area));
        }
        if (unseen)
            hidden.push_back(glyph);
    }
    return hidden;
}

// The filter's question for each character it passes on: is it one of the hidden ones?
struct HiddenMatch {
    // The caller's list, which the matching changes.
    std::vector<Glyph>* glyphs;
    fz_matrix to_page;  // from the content's user space to page space
    int removed;
};

int remove_if_hidden(fz_context* ctx, void* opaque, int* ucs, int ucs_length, fz_matrix trm, fz_matrix ctm, fz_rect) {
    auto* match = static_cast<HiddenMatch*>(opaque);
    if (ucs_length < 1)
        return 0;
    // The filter gives the position in the content's own space. It is taken through the current
    // matrix and then to page space, where the recorder noted its origins.
    const fz_point origin = fz_transform_point(fz_transform_point(fz_make_point(trm.e, trm.f), ctm), match->to_page);
    (void)ctx;
    // Compares character and origin, allowing a quarter of a unit for rounding. One entry answers
    // for one character: if an A is drawn, covered and drawn again at the same place, only the
    // first is listed. The filter meets that one first and uses up the entry, so the second A
    // stays.
    for (Glyph& glyph : *match->glyphs) {
        if (glyph.unicode == ucs[0] && std::fabs(glyph.origin.x - origin.x) < 0.25f &&
            std::fabs(glyph.origin.y - origin.y) < 0.25f) {
            glyph.unicode = -1;  // matched once
            ++match->removed;
            return 1;
        }
    }
    return 0;
}

void remove_glyphs(pdf_page* page, std::vector<Glyph>& glyphs) {
    HiddenMatch match{&glyphs, fz_identity, 0};
    mu::call([&](fz_context* ctx) noexcept {
        fz_rect mediabox;
        // Fills in to_page, which remove_if_hidden needs to compare positions, so it has to come
        // before the filter runs.
        pdf_page_transform(ctx, page, &mediabox, &match.to_page);
        pdf_sanitize_filter_options sanitize{};
        sanitize.opaque = &match;
        sanitize.text_filter = remove_if_hidden;
        // The empty entry at the end marks the end of the list for MuPDF.
        pdf_filter_factory filters[2] = {{pdf_new_sanitize_filter, &sanitize}, {nullptr, nullptr}};
        pdf_filter_options options{};
        options.recurse = 1;
        // Gives each use of a form XObject its own copy. A form drawn twice and covered once then
        // loses its text in the covered place only.
        options.instance_forms = 1;
        options.filters = filters;
        pdf_filter_page_contents(ctx, page->doc, page, &options);
    });
}

}  // namespace

int _sweep_hidden_text(const mu::Document& doc, bool remove) {
    int count = 0;
    for (int index = 0; index < doc.page_count(); ++index) {
        mu::PageHolder page = doc.load_page(index);
        pdf_page* p = page.get();
        // The crop box is the visible page, so text that lies in the media box but outside the
        // crop box counts as hidden.
        const Rect bounds =
            rect_of(mu::call([&](fz_context* ctx) noexcept { return pdf_bound_page(ctx, p, FZ_CROP_BOX); }));
        std::vector<Glyph> hidden = hidden_glyphs(recorded(p), bounds);
        count += static_cast<int>(hidden.size());
        // A page without hidden text is not filtered, so its content stream stays as it was.
        if (remove && !hidden.empty())
            remove_glyphs(p, hidden);
    }
    return count;
}

}  // namespace velumo::engine
