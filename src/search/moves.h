#pragma once

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"
#include "search/workspace.h"

namespace varno {

// Makes one random customer a transfer customer when that lowers the route cost.
// Draws exactly once per call.
void transfer_move(const Problem& problem, Solution& s, Rng& rng);

// First-improvement exchange of pairs within and between routes 0 .. route_count-1.
// ws: scratch tables, filled afresh on every call.
void two_swap(Solution& s, const Problem& problem, int route_count, SearchWorkspace& ws);

// Moves c (effective demand e) to its cheapest place in route q when that
// lowers the cost. Returns 1 when c moved.
int relocate_if_better(Solution& s, const Problem& problem, int c, int e, int q);

// Relocation neighbourhood: every stored customer tried against the routes with room for it.
void strong_drop_one_point(Solution& s, const Problem& problem, SearchWorkspace& ws);

// Moves c (effective demand f) to its cheapest place in route q, whatever the cost.
void relocate_best(Solution& s, const Problem& problem, int c, int f, int q);

// Random relocations out of overloaded routes. Returns the new cost when the
// solution became feasible, -1 when it gave up.
int repair_overload(Solution& s, const Problem& problem, Rng& rng);

// The local search applied to every trial.
void LS(Solution& s, const Problem& problem, Rng& rng, SearchWorkspace& ws);

}  // namespace varno
