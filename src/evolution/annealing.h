#pragma once

#include <string>

#include "evolution/generation.h"
#include "evolution/run_report.h"
#include "evolution/technique.h"

namespace varno {

struct RunResult {
    Generation last;           // the run's last generation, owned by the caller
    int total_generation = 0;  // generations made in the run, the initial one included
    bool stopped = false;      // asked to stop before its end
};

// The run's first generation: NP random constructions, each variant chosen by
// one draw, and the best as the first member or any cheaper feasible one.
// Empty (no population, no best) when the run is asked to stop meanwhile.
Generation initial_generation(const Problem& problem, int NP, RunContext& ctx);

// One run of the search: the initial generation, then temperature levels of
// maxIterations generation steps each until the best cost has not improved
// for more than stall_limit levels in a row. Writes the run's lines to
// outputs, which the caller opened and closes. With a link in ctx, the run
// reports between generations. Asked to stop (ctx.set_stop), it ends early:
// the files then end with the block of the last complete generation (nothing
// at all when the initial one was not complete), and neither the run's best
// nor its totals are written.
RunResult DE(const Problem& problem, Technique technique, int stall_limit, const AnnealingParams& params,
             const std::string& fixedfilename, int run, RunOutputs outputs, RunContext& ctx);

}  // namespace varno
