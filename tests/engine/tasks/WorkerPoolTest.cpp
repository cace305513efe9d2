#include "engine/tasks/WorkerPool.h"

#include <gtest/gtest.h>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

using namespace engine;

namespace {

#if defined(__linux__)
TEST(WorkerPool, CountsTheCoresThisProcessMayRunOn) {
    // The compute pool's size follows the cores the process is allowed (a container or taskset
    // on a big machine), not the machine's.
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(WorkerPool::UsableCores(), static_cast<std::size_t>(CPU_COUNT(&before)));
    int first = -1, second = -1;
    for (int c = 0; c < CPU_SETSIZE && second < 0; ++c)
        if (CPU_ISSET(c, &before))
            (first < 0 ? first : second) = c;
    for (const std::vector<int>& cores : {std::vector<int>{first}, std::vector<int>{first, second}}) {
        if (cores.back() < 0)
            continue; // a machine of one core
        cpu_set_t only;
        CPU_ZERO(&only);
        for (int c : cores)
            CPU_SET(c, &only);
        ASSERT_EQ(sched_setaffinity(0, sizeof only, &only), 0);
        EXPECT_EQ(WorkerPool::UsableCores(), cores.size());
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}
#endif

} // namespace
