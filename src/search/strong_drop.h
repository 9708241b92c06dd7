#pragma once

#include "model/problem.h"
#include "model/solution.h"
#include "search/workspace.h"

namespace varno {

// Moves c (effective demand e) to its cheapest place in route q when that
// lowers the cost. Returns 1 when c moved.
int relocate_if_better(Solution& s, const Problem& problem, int c, int e, int q);

// Relocation neighbourhood: every stored customer tried against the routes
// with room for it, each at its cheapest place there.
void strong_drop_one_point(Solution& s, const Problem& problem, SearchWorkspace& ws);

}  // namespace varno
