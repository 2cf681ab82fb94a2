#include "common/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace quintarel {

unsigned UsableCores() {
    // A process held to one core gains nothing from more threads than that; the machine's count
    // does not know of the hold.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return static_cast<unsigned>(CPU_COUNT(&mask));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace quintarel
