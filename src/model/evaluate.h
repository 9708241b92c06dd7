#pragma once

#include "model/problem.h"
#include "model/solution.h"

namespace varno {

// Added once to the cost of a solution with at least one overloaded route.
inline constexpr int overload_penalty = 100;

// The scalar derived fields of a solution as its routes and transfer flags
// define them.
struct DerivedFields {
    int cost = 0;
    int feasible = 1;
    int Transfer_Car_Number = 0;
    int transfer_residual = 0;
};

// The one full definition of the objective, over routes 0 .. route_count-1:
// returns the scalar fields and writes each route's residual capacity to
// route_residual and each shared route's to shared_residual, leaving s alone.
DerivedFields derive_fields(const Solution& s, const Problem& problem, int route_count, int* route_residual,
                            int* shared_residual);

// Recomputes every derived field of s (cost, feasible, route_residual,
// shared_residual, Transfer_Car_Number, transfer_residual) from its routes and
// transfer flags.
void evaluate(Solution& s, const Problem& problem, int route_count);

inline void evaluate(Solution& s, const Problem& problem) { evaluate(s, problem, problem.vehicles_num); }

}  // namespace varno
