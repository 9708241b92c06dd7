#pragma once

#include "model/problem.h"
#include "model/solution.h"

namespace varno {

// Added once to the cost of a solution with at least one overloaded route.
inline constexpr int overload_penalty = 100;

// Recomputes every derived field of s (cost, feasible, route_residual,
// shared_residual, Transfer_Car_Number, transfer_residual) from its routes and
// transfer flags over routes 0 .. route_count-1. The one full definition of
// the objective.
void evaluate(Solution& s, const Problem& problem, int route_count);

inline void evaluate(Solution& s, const Problem& problem) { evaluate(s, problem, problem.vehicles_num); }

}  // namespace varno
