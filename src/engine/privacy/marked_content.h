#pragma once
// Cutting parts out of a page's content stream by what the stream itself says: the marked-content
// sections of optional content ("/OC /Name BDC ... EMC") and the XObjects it draws ("/Name Do").
// Works on the decoded bytes of the stream; everything else is copied as it stands.

#include <functional>
#include <string>
#include <string_view>

namespace velumo::engine {

struct ContentCut {
    // Whether the optional-content section whose properties have this resource name goes; a
    // section given its properties inline stays.
    std::function<bool(std::string_view name)> section;
    // Whether the drawing of the XObject with this resource name goes.
    std::function<bool(std::string_view name)> xobject;
};

// The content without what `cut` names, and how many sections and drawings went.
struct CutContent {
    std::string content;
    int removed = 0;
};
CutContent cut_content(std::string_view content, const ContentCut& cut);

}  // namespace velumo::engine
