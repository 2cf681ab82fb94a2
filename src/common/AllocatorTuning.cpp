#include "common/AllocatorTuning.h"

#include <malloc.h>

namespace quintarel {

void TuneAllocatorForDocuments() {
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace quintarel
