#pragma once

#include "common/stop_request.h"
#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"

namespace varno {

// Moves c (effective demand e) to its cheapest place in route q, whatever the
// cost.
void relocate_best(Solution& s, const Problem& problem, int c, int e, int q);

// Random relocations out of overloaded routes until none is overloaded.
// Returns the new cost when the solution became feasible, -1 when it gave up
// or a stop was requested (asked once per relocation; the draws are the same
// whether or not anyone asks).
int repair_overload(Solution& s, const Problem& problem, Rng& rng, const StopRequest* stop = nullptr);

}  // namespace varno
