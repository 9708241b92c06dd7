#include "search/costs.h"
#include "search/moves.h"

namespace varno {

int relocate_if_better(Solution& s, const Problem& problem, int c, int e, int q) {
    // Off the path, a transfer customer costs the same everywhere: never better.
    if (s.Customer_Transfer[c] != 0) return 0;
    const int r = s.index.customer_route[c];
    const int p = s.index.customer_position[c];
    const int base = removal_cost(s.cost, problem, stored_predecessor(s, r, p), stored_successor(s, r, p), c, s);
    // c is still stored in r while route q is costed; only q is read.
    int position = 0;
    const int cost_new = cheapest_insertion(base, problem, c, q, s, &position);
    if (cost_new >= s.cost) return 0;
    remove_customer(s, c);
    s.route_residual[r] += e;
    insert_customer(s, c, e, position, q);
    s.cost = cost_new;
    return 1;
}

void strong_drop_one_point(Solution& s, const Problem& problem, SearchWorkspace& ws) {
    const int vehicles_num = problem.vehicles_num;
    std::vector<int>& candidates = ws.candidates;
    candidates.clear();
    int moved = 0;
    for (int r = 0; r < vehicles_num; ++r) {
        int prev_e = -1;
        int n = s.route_len[r];
        for (int k = 0; k < n; ++k) {
            const int c = s.routes[r][k];
            const int e = effective_demand(s, problem, c);
            // Nothing has moved since the list was built for a customer of
            // this route with at least this demand, so every listed route still
            // has room; routes with room for c alone are not added.
            if (e > prev_e || moved == 1) {
                candidates.clear();
                for (int q = 0; q < vehicles_num; ++q)
                    if (q != r && s.route_residual[q] >= e) candidates.push_back(q);
            }
            moved = 0;
            // A customer that has moved is tried again from its new route
            // against the rest of the list.
            for (const int q : candidates)
                if (relocate_if_better(s, problem, c, e, q) == 1) moved = 1;
            if (moved == 1) n = s.route_len[r];
            prev_e = e;
            // When c has left, its follower has moved up into position k and
            // is passed over.
        }
    }
    if (s.feasible == 0) {
        bool overloaded = false;
        for (int r = 0; r < vehicles_num; ++r) overloaded = overloaded || s.route_residual[r] < 0;
        if (!overloaded) {
            s.feasible = 1;
            s.cost -= 100;
        }
    }
}

}  // namespace varno
