#pragma once
// Progress of a long export, reported on the thread that runs it.

#include <functional>

namespace velumo::engine {

// Called with the pages done so far and the page count; returning false stops the export, which
// then throws Cancelled.
using ExportProgress = std::function<bool(int done, int total)>;

}  // namespace velumo::engine
