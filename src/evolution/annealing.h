#pragma once

#include "evolution/generation.h"
#include "evolution/run_report.h"
#include "evolution/run_settings.h"
#include "evolution/run_state.h"
#include "evolution/technique.h"

namespace varno {

struct RunResult {
    Generation last;           // the run's last generation, owned by the caller
    int total_generation = 0;  // generations made in the run, the initial one included
    bool stopped = false;      // asked to stop before its end
    // A stopped run with a complete generation: where it stood after last,
    // to resume from.
    RunState state;
};

// The run's first generation: NP random constructions, each variant chosen by
// one draw, and the best as the first member or any cheaper feasible one.
// Empty (no population, no best) when the run is asked to stop meanwhile.
Generation initial_generation(const Problem& problem, int NP, RunContext& ctx);

// One run of the search: the initial generation, then temperature levels of
// maxIterations generation steps each until the best cost has not improved
// for more than stall_limit levels in a row (or the budget is spent: a run that
// a budget ends in the middle of a level, or at its initial generation, ends
// its level lines with one for that part of a level). Writes
// the run's lines to outputs, which the caller opened and closes. With a link
// in ctx, the run reports at every generation boundary. Asked to stop
// (ctx.set_stop), it ends early: the files then end with the block of the
// last complete generation (nothing at all when the initial one was not
// complete), neither the run's best nor its totals are written, and the
// result says where the run stood. Given a resume, the run goes on from
// there (its records in ctx.pool) without writing its header lines again; a
// resumed run that has spent its budget already ends at once.
RunResult DE(const Problem& problem, const RunSettings& settings, RunOutputs outputs, RunContext& ctx,
             RunResume* resume = nullptr);

}  // namespace varno
