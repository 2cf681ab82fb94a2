#include "common/AllocatorTuning.h"

#include <malloc.h>

namespace quintarel {

void TuneAllocatorForDocuments() {
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
#ifdef M_MMAP_THRESHOLD
    // A result table's columns grow by doubling to many megabytes. Mapped from the system, every
    // new size would be fresh pages, each one a page fault when first written; from the heap, the
    // room that smaller blocks gave back is written again instead.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

} // namespace quintarel
