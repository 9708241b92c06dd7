/*
 * Owns the single set of scan counters and prints the totals when the program ends; without
 * VARNO_SCAN_COUNTERS it compiles to nothing.
 */
#include "search/scan_counters.h"

#ifdef VARNO_SCAN_COUNTERS
#include <cstdio>

namespace varno {

namespace {

// The destructor does the printing, so the report appears on a normal exit but not after
// std::abort.
struct Report {
    ScanCounters counters;
    ~Report() {
        const ScanCounters& c = counters;
        // 100.0 comes first to make the arithmetic floating point: 25 of 200 gives 12.5. An empty
        // whole gives 0 instead of a division by zero.
        const auto share = [](long long part, long long whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
        std::fprintf(stderr,
                     "scan counters: cross pairs %lld, costed %lld (%.1f %% skipped), chunk tests %lld (%.3f a pair)\n"
                     "scan counters: insertion routes %lld, skipped %lld; insertion places %lld, skipped %lld "
                     "(%.1f %%)\n",
                     c.cross_pairs.load(), c.cross_costed.load(),
                     100.0 - share(c.cross_costed.load(), c.cross_pairs.load()), c.chunk_tests.load(),
                     c.cross_pairs.load() > 0 ? static_cast<double>(c.chunk_tests.load()) / c.cross_pairs.load() : 0.0,
                     c.insertion_routes.load(), c.skipped_routes.load(), c.insertion_stops.load(),
                     c.skipped_stops.load(), share(c.skipped_stops.load(), c.insertion_stops.load()));
    }
};

Report report;

}  // namespace

ScanCounters& scan_counters() { return report.counters; }

}  // namespace varno
#endif
