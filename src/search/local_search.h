#pragma once

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"
#include "search/workspace.h"

namespace varno {

// The local search applied to every trial: passes of the transfer move,
// two_swap, strong_drop_one_point and, while infeasible, the overload repair,
// until two checks in a row find no improvement, or until ws.stop asks it to
// stop before a pass.
void LS(Solution& s, const Problem& problem, Rng& rng, SearchWorkspace& ws);

}  // namespace varno
