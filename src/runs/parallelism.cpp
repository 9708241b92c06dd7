#include "runs/parallelism.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include "common/output_file.h"
#include "model/solution.h"

namespace varno {

namespace {

// MemAvailable counts the page cache that can be given back, which the free
// page count does not.
std::uint64_t available_memory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") return kib * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

int allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

}  // namespace

MachineLimits read_machine_limits() {
    MachineLimits limits;
    limits.hardware_threads = static_cast<int>(std::thread::hardware_concurrency());
    limits.allowed_cpus = allowed_cpus();
    limits.available_memory = available_memory();
    return limits;
}

std::uint64_t estimated_run_peak(const Problem& problem) {
    // One record as the pool makes it, measured rather than restated.
    const Solution probe(problem.customers_num, problem.vehicles_num, problem.shared->route_count);
    const std::uint64_t record = probe.buffer_size() * sizeof(int) + sizeof(Solution) + 64;
    // The population being replaced, the one being made, a mutant and a trial.
    const std::uint64_t NP = 3 * static_cast<std::uint64_t>(problem.customers_num);
    const std::uint64_t records = (2 * NP + 4) * record;
    // The local search's stops (four ints per route place) and the three run
    // files' buffers.
    const std::uint64_t workspace =
        16 * static_cast<std::uint64_t>(problem.vehicles_num) * static_cast<std::uint64_t>(problem.customers_num);
    return records + workspace + 3 * OutputFile::default_capacity;
}

int default_parallel_runs(const MachineLimits& limits, std::uint64_t run_peak, int max_runs) {
    int n = std::min(std::max(limits.hardware_threads, 1), max_runs);
    if (limits.allowed_cpus > 0) n = std::min(n, limits.allowed_cpus);
    if (limits.available_memory > 0 && run_peak > 0) {
        const std::uint64_t fit = limits.available_memory / 2 / run_peak;
        n = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), fit));
    }
    return std::max(n, 1);
}

}  // namespace varno
