#pragma once

#include "model/problem.h"
#include "model/solution.h"
#include "search/workspace.h"

namespace varno {

// First-improvement exchange of pairs of customers within and between routes
// 0 .. route_count-1; after an exchange the scan goes on from the exchanged
// place. ws: scratch tables, filled afresh on every call.
void two_swap(Solution& s, const Problem& problem, int route_count, SearchWorkspace& ws);

}  // namespace varno
