#pragma once

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"

namespace varno {

// Makes one random customer a transfer customer when taking it off its
// vehicle's path lowers the route cost. Draws exactly once per call, whether
// or not the move is made. Leaves route_residual and feasible of the relieved
// route as they were until the next evaluation.
void transfer_move(Solution& s, const Problem& problem, Rng& rng);

}  // namespace varno
