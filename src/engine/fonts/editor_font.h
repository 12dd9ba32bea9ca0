#pragma once
// The font the inline editor shows a paragraph in, so that what the user types looks like what
// rewriting draws: the installed family of the paragraph's main font, else the Noto of its kind.

#include <string>

#include "core/paragraph_record.h"

namespace velumo::engine {

struct EditorFace {
    std::string family;  // a fontconfig family name; empty: the editor's own font
    bool bold = false;
    bool italic = false;
};

EditorFace editor_face(const ParagraphRecord& paragraph);

}  // namespace velumo::engine
