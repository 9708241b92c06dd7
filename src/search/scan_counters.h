#pragma once

// Counts of the scans' work, for measuring what the bounds pass over. Only a
// build configured with -DVARNO_SCAN_COUNTERS=ON counts (and prints the
// totals on standard error when the program ends); every other build
// compiles the counting away.

#ifdef VARNO_SCAN_COUNTERS
#include <atomic>

namespace varno {

struct ScanCounters {
    std::atomic<long long> cross_pairs{0};        // cross-route pairs a plain scan would cost
    std::atomic<long long> cross_costed{0};       // cross-route pairs costed (runs past short chunks included)
    std::atomic<long long> chunk_tests{0};        // chunk verdicts computed
    std::atomic<long long> insertion_routes{0};   // destination routes a plain scan would cost
    std::atomic<long long> insertion_stops{0};    // their insertion places
    std::atomic<long long> skipped_routes{0};     // destination routes passed over
    std::atomic<long long> skipped_stops{0};      // their insertion places
};

ScanCounters& scan_counters();

}  // namespace varno

#define VARNO_COUNT(field, n) (::varno::scan_counters().field.fetch_add((n), std::memory_order_relaxed))
#else
#define VARNO_COUNT(field, n) static_cast<void>(0)
#endif
