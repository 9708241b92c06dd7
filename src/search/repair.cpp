#include "search/repair.h"
#include "search/costs.h"

namespace varno {

void relocate_best(Solution& s, const Problem& problem, int c, int e, int q) {
    const int base = removal_cost_in_place(s.cost, problem, c, s);
    // Costing route q reads only q, so c may still stand in its own route.
    int position = 0;
    const int cost_new = cheapest_insertion(base, problem, c, q, s, &position);
    move_customer(s, c, e, position, q);
    s.cost = cost_new;
}

int repair_overload(Solution& s, const Problem& problem, Rng& rng, const StopRequest* stop) {
    const int vehicles_num = problem.vehicles_num;
    // A draw reaches routes 0..32767 only: a larger fleet's further routes are
    // never drawn, so the draws below must not wait for one of them.
    const int drawable = vehicles_num <= Rng::max_value ? vehicles_num : Rng::max_value + 1;
    int* const residual = s.route_residual;
    int max_residual = 0;
    int max_route = 0;
    for (int q = 0; q < vehicles_num; ++q)
        if (residual[q] > max_residual) {
            max_residual = residual[q];
            max_route = q;
        }
    for (;;) {
        if (stop != nullptr && stop->requested()) return -1;
        if (drawable < vehicles_num) {
            bool reachable = false;
            for (int k = 0; k < drawable && !reachable; ++k) reachable = residual[k] < 0;
            if (!reachable) return -1;
        }
        int r;
        do {
            r = rng.draw() % vehicles_num;
        } while (residual[r] >= 0);

        // A bounded number of tries to find a customer that some route can take.
        const int n = s.route_len[r];
        const int limit = n + n / 2;
        int draws = 0;
        int c;
        int e;
        for (;;) {
            if (draws == limit) return -1;
            c = s.routes(r, rng.draw() % n);
            ++draws;
            e = effective_demand(s, problem, c);
            if (e <= max_residual) break;
        }

        // Without a route that has room the destination draw would never end.
        bool has_room = false;
        for (int q = 0; q < drawable && !has_room; ++q) has_room = residual[q] >= e;
        if (!has_room) return -1;
        int q;
        do {
            q = rng.draw() % vehicles_num;
        } while (residual[q] < e);

        relocate_best(s, problem, c, e, q);

        if (q == max_route) {
            max_residual -= e;
            for (int k = 0; k < vehicles_num; ++k)
                if (residual[k] > max_residual) {
                    max_residual = residual[k];
                    max_route = k;
                }
        }

        if (residual[r] < 0) continue;
        bool overloaded = false;
        for (int k = 0; k < vehicles_num && !overloaded; ++k) overloaded = residual[k] < 0;
        if (!overloaded) break;
    }
    s.feasible = 1;
    s.cost -= overload_penalty;
    return s.cost;
}

}  // namespace varno
