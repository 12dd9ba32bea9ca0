#pragma once
// Coordinates on the command line are checked against the page they are meant for: a value far
// outside it is a slip (1e30 would make MuPDF spin, or be written as a number other readers
// overflow on), not a place.

#include "cli_args.h"
#include "core/geometry.h"

namespace velumo::cli {

// Throws UsageError naming the option when a point of --rect, --at or --points (those given) lies
// outside the page's bounds grown by their own width or height, whichever is larger, on every side.
void check_on_page(const Args& args, const Rect& bounds);

}  // namespace velumo::cli
