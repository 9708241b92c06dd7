#include <cstddef>

#include "search/costs.h"
#include "search/moves.h"

namespace varno {

// Only pairs of two route customers are looked at. A pair with a transfer
// customer is never costed below the current cost: the change at the place
// the transfer customer takes is 0, and the change at its own place is 0 or a
// whole detour, never negative; so such a pair is never exchanged and costing
// it would change nothing.
//
// Between two routes the exchange costs are the two exclusive changes of
// calculate_swap_cost_exclusive, written out here with customeri's side
// taken out of the partner loop: the walks from one route never reach the
// other, so the replacement rule of the exclusive cost never applies.
void two_swap(Solution& s, const Problem& problem, int route_count) {
    const int N = problem.customers_num;
    const int* const dist = problem.dist;  // symmetric
    const int* const transfer = s.Customer_Transfer;
    const Customer* const customers = problem.customers;
    const auto row = [&](int c) { return dist + static_cast<std::ptrdiff_t>(c) * N; };

    int original_cost = s.cost;
    for (int routei = 0; routei < route_count; ++routei) {
        int* const ri = s.routes[routei];
        const int leni = s.route_len[routei];
        // The depot behind the last customer, so that successors read across it.
        ri[leni] = 0;
        for (int i = 0; i < leni; ++i) {
        restart:
            // After an exchange the customer now at position i is scanned
            // again against all its partners; earlier places are not revisited.
            const int customeri = ri[i];
            if (transfer[customeri] != 0) continue;
            const int e = customers[customeri].demand;
            const int icustomer_preceding = i > 0 ? ri[i - 1] : 0;
            const int icustomer_successor = ri[i + 1];

            for (int j = i + 1; j < leni; ++j) {
                const int customerj = ri[j];
                if (transfer[customerj] != 0) continue;
                const int cost_new = calculate_swap_cost_inclusive(
                    problem, original_cost, i, j, customeri, icustomer_preceding, icustomer_successor, customerj,
                    ri[j - 1], ri[j + 1], s);
                if (cost_new < original_cost) {
                    swap_customers(s, customeri, customerj);
                    original_cost = cost_new;
                    goto restart;
                }
            }

            const int Pi = path_predecessor(s, icustomer_preceding);
            const int Si = path_successor(s, icustomer_successor);
            const int* const di = row(customeri);
            const int removed_i = di[Si] + di[Pi];
            const int residual_i = s.route_residual[routei];
            for (int routej = routei + 1; routej < route_count; ++routej) {
                int* const rj = s.routes[routej];
                const int route_endj = s.route_len[routej];
                const int residual_j = s.route_residual[routej];
                rj[route_endj] = 0;
                // No demand fits both routes when their residuals add up below 0.
                if (residual_i + residual_j < 0) continue;
                const int low = e - residual_j;
                const unsigned window = static_cast<unsigned>(residual_i + residual_j);
                // Pj: the path predecessor of position j, carried along the route.
                int Pj = 0;
                for (int j = 0; j < route_endj; Pj = transfer[rj[j]] != 0 ? Pj : rj[j], ++j) {
                    const int customerj = rj[j];
                    if (transfer[customerj] != 0) continue;
                    const int g = customers[customerj].demand;
                    // Each route must end within its capacity; equality passes:
                    // e - residual_j <= g <= e + residual_i, one unsigned test.
                    if (static_cast<unsigned>(g - low) > window) continue;
                    const int Sj = path_successor(s, rj[j + 1]);
                    const int* const dj = row(customerj);
                    // customeri at customerj's place, then customerj at customeri's.
                    const int cost_new = original_cost + (di[Sj] + di[Pj] - dj[Sj] - dj[Pj]) +
                                         (dj[Si] + dj[Pi] - removed_i);
                    if (cost_new < original_cost) {
                        swap_customers(s, customeri, customerj);
                        s.route_residual[routei] += e - g;
                        s.route_residual[routej] += g - e;
                        original_cost = cost_new;
                        goto restart;
                    }
                }
            }
        }
    }
    if (s.feasible == 0) {
        bool overloaded = false;
        for (int r = 0; r < route_count; ++r) overloaded = overloaded || s.route_residual[r] < 0;
        if (!overloaded) {
            s.feasible = 1;
            original_cost -= 100;
        }
    }
    s.cost = original_cost;
}

}  // namespace varno
