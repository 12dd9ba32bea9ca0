#pragma once
// The current tab's pages on screen: layout, page images through the controller's cache, search
// tints, navigation, and the lazily drawn thumbnails.

#include <QList>
#include <QPair>
#include <QSet>

#include <map>
#include <set>
#include <utility>

#include "commands/command.h"
#include "view_settings.h"
#include "viewer/page_slot.h"

namespace velumo::viewer {
class Viewer;
}

namespace velumo::app {

class ThumbnailList;

class RenderCommands : public Command {
public:
    // Lays the pages out in `viewer` as `view` says and draws the thumbnails into `thumbs`.
    RenderCommands(const CommandContext& context, viewer::Viewer& viewer, ThumbnailList& thumbs,
                   const ViewSettings& view)
        : Command(context), viewer_(viewer), thumbs_(thumbs), view_(view) {}

    void render_page();
    void go_page(int index);
    void step_page(int delta);
    // Shows the top of `page` and keeps it the current page until the view is scrolled.
    void show_page_top(int page);
    void refresh_thumbs();
    void refresh_one_thumb(int index);
    void _ensure_visible_thumbs();
    std::pair<int, int> _visible_thumb_range();
    // The page-image cache and the thumbnail-ready set, emptied together.
    void _clear_render_caches();

    QList<viewer::OverlayRecord> _page_overlays(int page_index);
    void _fill_visible_page_pixmaps(const QList<int>& indexes);

    // the viewer's and the thumbnail list's notifications
    void _viewer_pages_visible(const QList<int>& indexes);
    void _thumb_changed(int row);
    void _thumbs_scrolled();
    std::pair<int, int> _scroll_position();

    QSet<QPair<quint64, int>> _thumb_ready;  // (document identity, page) with an up-to-date icon
    bool _navigating = false;                // a navigation is scrolling the view

    // The thumbnails' pixels are bounded as the page images are: past this many bytes, the icons
    // farthest from the rows in view go, and come back when they are scrolled to again.
    qsizetype _thumb_budget = qsizetype(24) << 20;

private:
    void release_far_thumbs(const std::set<int>& drawn, int start, int end);

    viewer::Viewer& viewer_;
    ThumbnailList& thumbs_;
    const ViewSettings& view_;

    std::map<int, qsizetype> _thumb_icons;  // rows drawn with an icon, and its bytes
    qsizetype _thumb_bytes = 0;
};

}  // namespace velumo::app
