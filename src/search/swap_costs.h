#pragma once

#include "model/problem.h"
#include "model/solution.h"

namespace varno {

// Change of path length at customer_old's place when customer_new takes it.
int calculate_swap_cost_exclusive(const Problem& problem, int customer_preceding, int customer_successor,
                                  int customer_old, int customer_new, const Solution& s);

// Cost after exchanging customeri (position i) and customerj (position j > i) of one route.
int calculate_swap_cost_inclusive(const Problem& problem, int running_cost, int i, int j, int customeri,
                                  int icustomer_preceding, int icustomer_successor, int customerj,
                                  int jcustomer_preceding, int jcustomer_successor, const Solution& s);

}  // namespace varno
