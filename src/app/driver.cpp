/*
 * Reads the shared routes, builds the problem from them and the instance, performs the seeded runs
 * through ParallelRuns and writes the tally's summary line once they are over.
 */
#include "app/driver.h"

#include <algorithm>

#include "app/parallel_runs.h"
#include "app/parallelism.h"
#include "app/run_tally.h"
#include "input/shared_routes.h"
#include "model/problem.h"

namespace varno {

void run_driver(const RunConfig& config, const Instance& instance, std::FILE* shared_stream, OutputFile& summary,
                OutputFile& console) {
    const SharedRoutes shared = read_shared_routes(shared_stream, instance.header.customers_num);
    const Problem problem(instance, shared);
    RunTally tally(problem);

    // A count given with -j is capped at run_count, so 16 becomes 10; without one,
    // default_parallel_runs settles it.
    const int parallel = config.parallel_runs > 0
                             ? std::min(config.parallel_runs, run_count)
                             : default_parallel_runs(read_machine_limits(), estimated_run_peak(problem), run_count);
    ParallelRuns runs(config, problem, tally, console, parallel);
    runs.run_all();

    summary.write(tally.summary_line(config.fixedfilename));
    summary.close();
}

}  // namespace varno
