#include "common/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quintarel {

void LowerThisThreadsPriority() {
    // On Linux a nice value set for a thread id applies to that thread alone.
    constexpr int kBackgroundNice = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kBackgroundNice);
}

} // namespace quintarel
