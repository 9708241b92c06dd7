#pragma once

#include <cstdint>

#include "model/problem.h"

namespace varno {

// What the machine offers the runs of one invocation.
struct MachineLimits {
    int hardware_threads = 0;            // 0: unknown
    int allowed_cpus = 0;                // by the process's CPU affinity; 0: unknown
    std::uint64_t available_memory = 0;  // bytes of physical memory free for use; 0: unknown
};

MachineLimits read_machine_limits();

// An estimate of one run's peak memory: two populations of records and the
// records in flight, the run's working arrays and its file buffers.
std::uint64_t estimated_run_peak(const Problem& problem);

// How many runs go side by side when -j is not given: the hardware threads,
// never more than max_runs, nor more than the affinity allows, nor more runs
// than fit into half of the available memory; at least 1.
int default_parallel_runs(const MachineLimits& limits, std::uint64_t run_peak, int max_runs);

}  // namespace varno
