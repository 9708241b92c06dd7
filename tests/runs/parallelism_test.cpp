/*
 * Checks how many runs go side by side by default, and the two inputs of that choice: the
 * machine's limits and the estimated peak memory of one run. The first test feeds invented limits
 * and compares exact results. The second reads the real machine and two real instances, so it can
 * check only bounds and order.
 */
#include <gtest/gtest.h>

#include "runs/parallelism.h"
#include "support/fixtures.h"
#include "support/load_instance.h"

namespace varno {
namespace {

// Widened before the shift, so products such as 256 * GiB (2^38) stay in 64 bits.
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(DefaultParallelRuns, HardwareAffinityAndMemoryEachLimit) {
    const struct {
        const char* name;
        MachineLimits limits;
        std::uint64_t run_peak;
        int expected;
    } cases[] = {
        {"two threads", {2, 2, 16 * GiB}, GiB / 100, 2},
        {"never more than the runs", {64, 64, 256 * GiB}, GiB / 100, 10},
        {"affinity narrower than the machine", {16, 3, 256 * GiB}, GiB / 100, 3},
        {"memory: half of 8 GiB holds two runs of 1.5 GiB", {16, 16, 8 * GiB}, 3 * GiB / 2, 2},
        {"memory for less than one run: still one", {16, 16, GiB}, 3 * GiB, 1},
        {"nothing known", {0, 0, 0}, GiB, 1},
        {"unknown affinity and memory", {8, 0, 0}, GiB, 8},
    };
    // All rows ask for 10 runs. In the 8 GiB row, half is 4 GiB, and 4 / 1.5 rounds down to 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(default_parallel_runs(c.limits, c.run_peak, 10), c.expected);
    }
}

TEST(DefaultParallelRuns, MachineIsReadAndRunPeakGrowsWithTheInstance) {
    const MachineLimits limits = read_machine_limits();
    EXPECT_GE(limits.hardware_threads, 1);
    EXPECT_GE(limits.allowed_cpus, 1);
    EXPECT_LE(limits.allowed_cpus, limits.hardware_threads);
    EXPECT_GT(limits.available_memory, 0u);

    const auto small = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    const auto large = testing::load_instance(VARNO_SOURCE_DIR, "X-n101-k25");
    const std::uint64_t p16 = estimated_run_peak(small->problem);
    const std::uint64_t x101 = estimated_run_peak(large->problem);
    // Two populations of 3n records of at least n ints each.
    EXPECT_GT(x101, 2u * 303u * 101u * sizeof(int));
    EXPECT_GT(x101, p16);
}

}  // namespace
}  // namespace varno
