#include "model/evaluate.h"

namespace varno {

void evaluate(Solution& s, const Problem& problem, int route_count) {
    const SharedRoutes& shared = *problem.shared;
    const int capacity = problem.capacity;
    s.feasible = 1;
    int cost = 0;
    for (int k = 0; k < shared.route_count; ++k) s.shared_residual[k] = shared.route_residual[k];
    int transferred = 0;
    for (int r = 0; r < route_count; ++r) {
        const int* route = s.routes.row(r);
        const int n = s.route_len[r];
        int load = 0;
        int length = 0;
        int v = 0;
        for (int j = 0; j < n; ++j) {
            const int c = route[j];
            const int q = problem.customers[c].demand;
            if (s.Customer_Transfer[c] == 0) {
                load += q;
                length += problem.distance(v, c);
                v = c;
            } else {
                s.shared_residual[shared.customer_route[c]] -= q;
                transferred += q;
            }
        }
        s.route_residual[r] = capacity - load;
        if (load > capacity && s.feasible == 1) {
            s.feasible = 0;
            cost += overload_penalty;
        }
        cost += length + problem.distance(v, 0);
    }
    // Rounded up through the double quotient; for the non-negative totals that
    // occur this is the ceiling of transferred / capacity.
    const double x = static_cast<double>(transferred) / capacity;
    int cars = static_cast<int>(x);
    if (x - cars != 0.0) cars = static_cast<int>(x + 1.0);
    s.Transfer_Car_Number = cars;
    s.transfer_residual = capacity * cars - transferred;
    s.cost = cost + problem.transfer_cost_once * cars;
}

}  // namespace varno
