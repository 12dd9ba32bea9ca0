#pragma once
// The level dialog of "PDF küçült".

#include <optional>

#include "core/shrink_levels.h"

class QWidget;

namespace velumo::app {

// One of SHRINK_LEVELS (the middle one preselected), or nothing when the user cancels.
std::optional<ShrinkLevel> ask_shrink(QWidget* parent);

}  // namespace velumo::app
