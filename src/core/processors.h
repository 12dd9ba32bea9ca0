#pragma once
// How many processors the program may run on: those of its CPU set (taskset, a container's
// quota of cores), not every processor of the machine.

namespace velumo {

// At least 1.
int usable_processors();

}  // namespace velumo
