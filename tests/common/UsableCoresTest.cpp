#include "common/UsableCores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace quintarel {
namespace {

// A thread held to one core (as taskset holds a process) is told one core; unheld, every core of
// its mask.
TEST(UsableCoresTest, FollowsTheThreadsAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    unsigned held = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            held = UsableCores();
    }).join();
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
}

} // namespace
} // namespace quintarel
