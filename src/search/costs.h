#pragma once

#include "model/evaluate.h"
#include "model/problem.h"
#include "model/solution.h"

namespace varno {

inline int effective_demand(const Solution& s, const Problem& problem, int c) {
    return s.Customer_Transfer[c] != 0 ? 0 : problem.customers[c].demand;
}

// Stored neighbours: the customer before / after position p of route r, or the depot 0.
inline int stored_predecessor(const Solution& s, int r, int p) { return p > 0 ? s.routes(r, p - 1) : 0; }
inline int stored_successor(const Solution& s, int r, int p) { return p < s.route_len[r] - 1 ? s.routes(r, p + 1) : 0; }

// The first non-transfer node at or after / at or before x on x's own route
// (0: the depot). Inline: the moves call them for every pair and position.
inline int path_successor(const Solution& s, int x) {
    if (x == 0 || s.Customer_Transfer[x] == 0) return x;
    const int r = s.index.customer_route[x];
    int p = s.index.customer_position[x];
    const int n = s.route_len[r];
    const int* route = s.routes.row(r);
    do {
        ++p;
        x = p < n ? route[p] : 0;
    } while (x != 0 && s.Customer_Transfer[x] != 0);
    return x;
}

inline int path_predecessor(const Solution& s, int x) {
    if (x == 0 || s.Customer_Transfer[x] == 0) return x;
    const int r = s.index.customer_route[x];
    int p = s.index.customer_position[x];
    const int* route = s.routes.row(r);
    do {
        --p;
        x = p >= 0 ? route[p] : 0;
    } while (x != 0 && s.Customer_Transfer[x] != 0);
    return x;
}

// Cost of the solution after c is taken out from between its stored neighbours prev and next.
inline int removal_cost(int cost, const Problem& problem, int prev, int next, int c, const Solution& s) {
    if (s.Customer_Transfer[c] != 0) return cost;  // off the path already
    const int P = path_predecessor(s, prev);
    const int S = path_successor(s, next);
    return cost + problem.distance(P, S) - problem.distance(c, S) - problem.distance(P, c);
}

// Cost of the solution after c is put between the consecutive entries prev and next.
inline int insertion_cost(int cost, const Problem& problem, int prev, int next, int c, const Solution& s) {
    if (s.Customer_Transfer[c] != 0) return cost;
    const int P = path_predecessor(s, prev);
    const int S = path_successor(s, next);
    return cost + problem.distance(c, S) - problem.distance(P, S) + problem.distance(P, c);
}

// removal_cost of c from between its stored neighbours, where it stands now.
inline int removal_cost_in_place(int cost, const Problem& problem, int c, const Solution& s) {
    const int r = s.index.customer_route[c];
    const int p = s.index.customer_position[c];
    return removal_cost(cost, problem, stored_predecessor(s, r, p), stored_successor(s, r, p), c, s);
}

// Moves c (effective demand e) from its route to position p of route q and
// keeps both routes' residuals right; the caller sets the cost.
inline void move_customer(Solution& s, int c, int e, int p, int q) {
    const int from = s.index.customer_route[c];
    remove_customer(s, c);
    if (s.Customer_Transfer[c] == 0) s.route_residual[from] += e;
    insert_customer(s, c, e, p, q);
}

// After a scan that overloads no route: a solution that was infeasible has
// become feasible, and the overload penalty leaves its cost.
inline void clear_penalty_when_within_capacity(Solution& s, int route_count) {
    if (s.feasible != 0) return;
    for (int r = 0; r < route_count; ++r)
        if (s.route_residual[r] < 0) return;
    s.feasible = 1;
    s.cost -= overload_penalty;
}

// The lowest insertion_cost of c over the positions 0 .. route_len[q] of route
// q, starting from cost, and in *position the first position that gives it.
// Writes the depot into the slot behind the last customer of q.
int cheapest_insertion(int cost, const Problem& problem, int c, int q, Solution& s, int* position);

}  // namespace varno
