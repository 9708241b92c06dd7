#include "evolution/operators.h"

namespace varno {

int mutation_moves(int customers_num) {
    // Kept as two separate double products: folding them into 0.35 would give
    // 63 instead of 62 for 180 nodes and shift every later draw of the run.
    const double half = static_cast<double>(customers_num) * 0.5;
    return static_cast<int>(half * mutation_scale);
}

Solution* mutate(SolutionPool& pool, const Solution& base, const Solution& donor, const Problem& problem, Rng& rng,
                 OperatorWorkspace& ws) {
    Solution* mutant = copy_solution(pool, base);
    Solution& s = *mutant;
    const int n = problem.customers_num;
    int* undrawn = ws.pool.data();
    for (int k = 0; k < n; ++k) undrawn[k] = k;
    int m = n - 1;  // live entries are 1..m

    const int moves = mutation_moves(n);
    int made = 0;
    do {
        const int k = ws.modulus[static_cast<std::size_t>(m)](rng.draw());
        const int c = undrawn[k + 1];
        const int r = donor.index.customer_route[c];
        const int p = donor.index.customer_position[c];
        if (s.route_len[r] > p) {
            swap_customers(s, c, s.routes(r, p));
        } else {
            remove_customer(s, c);
            append_customer(s, c, r);
        }
        for (int j = k + 1; j < m; ++j) undrawn[j] = undrawn[j + 1];
        --m;
        ++made;
    } while (made < moves);
    return mutant;
}

}  // namespace varno
