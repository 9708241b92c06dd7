#pragma once

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"

namespace varno {

// Random constructions of the initial population: routes are filled one after
// the other with customers drawn in random order, each taken while it fits
// strictly under the capacity; left-overs go to the last route filled.
// The result is evaluated and owned by the caller (release it to the pool).
Solution* construct_forward(SolutionPool& pool, const Problem& problem, Rng& rng);
Solution* construct_backward(SolutionPool& pool, const Problem& problem, Rng& rng);

}  // namespace varno
