#include "search/costs.h"
#include "search/moves.h"

namespace varno {

void two_swap(Solution& s, const Problem& problem, int route_count) {
    int original_cost = s.cost;
    for (int routei = 0; routei < route_count; ++routei) {
        int* const ri = s.routes[routei];
        const int leni = s.route_len[routei];
        for (int i = 0; i < leni; ++i) {
        restart:
            // After an exchange the customer now at position i is scanned
            // again against all its partners; earlier places are not revisited.
            const int customeri = ri[i];
            const int e = effective_demand(s, problem, customeri);
            for (int routej = routei; routej < route_count; ++routej) {
                int* const rj = s.routes[routej];
                const int route_endj = s.route_len[routej];
                if (routej == routei) {
                    const int icustomer_preceding = i > 0 ? ri[i - 1] : 0;
                    for (int j = i + 1; j < route_endj; ++j) {
                        const int customerj = rj[j];
                        const int icustomer_successor = ri[i + 1];
                        const int jcustomer_preceding = rj[j - 1];
                        const int jcustomer_successor = j < route_endj - 1 ? rj[j + 1] : 0;
                        const int cost_new = calculate_swap_cost_inclusive(
                            problem, original_cost, i, j, customeri, icustomer_preceding, icustomer_successor,
                            customerj, jcustomer_preceding, jcustomer_successor, s);
                        if (cost_new < original_cost) {
                            swap_customers(s, customeri, customerj);
                            original_cost = cost_new;
                            goto restart;
                        }
                    }
                } else {
                    for (int j = 0; j < route_endj; ++j) {
                        const int customerj = rj[j];
                        const int g = effective_demand(s, problem, customerj);
                        // Each route must end within its capacity; equality passes.
                        if (s.route_residual[routei] + e < g || s.route_residual[routej] + g < e) continue;
                        // The depot behind the last customer of both routes.
                        ri[leni] = 0;
                        rj[route_endj] = 0;
                        const int icustomer_preceding = i > 0 ? ri[i - 1] : 0;
                        const int icustomer_successor = ri[i + 1];
                        const int jcustomer_preceding = j > 0 ? rj[j - 1] : 0;
                        const int jcustomer_successor = rj[j + 1];
                        const int cost_new =
                            original_cost +
                            calculate_swap_cost_exclusive(problem, jcustomer_preceding, jcustomer_successor,
                                                          customerj, customeri, s) +
                            calculate_swap_cost_exclusive(problem, icustomer_preceding, icustomer_successor,
                                                          customeri, customerj, s);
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
