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
#ifdef M_TRIM_THRESHOLD
    // Buffers of a few megabytes pass between threads (decompressed content, a part's bytes, its
    // rows) and are freed by a thread other than the one that made them: given back to the system
    // at once, each would come back as fresh pages, a fault every page, on the next round.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

} // namespace quintarel
