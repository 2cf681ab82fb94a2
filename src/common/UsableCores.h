#pragma once

namespace quintarel {

// The cores this thread may run on: those of its affinity mask (taskset, a container's cpuset), or
// all the machine has when the mask cannot be read; at least 1.
unsigned UsableCores();

} // namespace quintarel
