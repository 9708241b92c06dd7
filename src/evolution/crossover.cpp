/*
 * Builds a trial by copying the target and moving customers to the places they hold in the mutant.
 * One gene is forced before the others are drawn, so a trial takes over a gene even when every
 * later draw fails. The placed marks live in the run's workspace and are reset on each call.
 */
#include "evolution/operators.h"

namespace varno {

namespace {

// Puts c at route r, position p of the trial (or at the end of route r when
// the route is shorter) and marks what moved.
void place_gene(Solution& trial, int c, int r, int p, int* placed) {
    if (trial.route_len[r] > p) {
        const int d = trial.routes(r, p);
        placed[c] = 1;
        if (d != c) {
            swap_customers(trial, c, d);
            // d has given way to c, so its own gene, if it comes later, must not move it again.
            placed[d] = 1;
        }
    } else {
        remove_customer(trial, c);
        append_customer(trial, c, r);
        placed[c] = 1;
    }
}

}  // namespace

Solution* crossover(SolutionPool& pool, const Solution& target, const Solution& mutant, const Problem& problem,
                    bool exponential, Rng& rng, OperatorWorkspace& ws) {
    const int vehicles = problem.vehicles_num;
    const int n = problem.customers_num;

    // The walk on from an empty route wraps around, and ends only because the mutant has at least
    // one customer in a route.
    int b = rng.draw() % vehicles;
    while (mutant.route_len[b] == 0) b = (b + 1 == vehicles) ? 0 : b + 1;
    const int q = rng.draw() % mutant.route_len[b];

    int* placed = ws.placed.data();
    placed[0] = 1;
    for (int k = 1; k < n; ++k) placed[k] = 0;
    Solution* result = copy_solution(pool, target);
    Solution& trial = *result;

    place_gene(trial, mutant.routes(b, q), b, q, placed);

    for (int i = 0; i < vehicles; ++i) {
        const int* genes = mutant.routes.row(i);
        const int len = mutant.route_len[i];
        for (int j = 0; j < len; ++j) {
            if (rng.draw() <= crossover_threshold) {
                const int c = genes[j];
                if (!placed[c]) place_gene(trial, c, i, j, placed);
            } else if (exponential) {
                return result;
            }
        }
    }
    return result;
}

}  // namespace varno
