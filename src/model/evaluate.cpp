/*
 * Prices a solution in one walk over its routes, splitting the demand between the vehicles and the
 * shared routes. derive_fields fills the caller's residual arrays and returns the scalars.
 * evaluate hands it the solution's own arrays, then stores those scalars.
 */
#include "model/evaluate.h"

namespace varno {

DerivedFields derive_fields(const Solution& s, const Problem& problem, int route_count, int* route_residual,
                            int* shared_residual) {
    const SharedRoutes& shared = *problem.shared;
    const int capacity = problem.capacity;
    DerivedFields d;
    // Restarts from the problem's residuals, so evaluating again never subtracts a transfer twice.
    for (int k = 0; k < shared.route_count; ++k) shared_residual[k] = shared.route_residual[k];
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
                // v stays where it was, so the next leg bypasses c: with b transferred, a, b, c
                // costs a to c.
                shared_residual[shared.customer_route[c]] -= q;
                transferred += q;
            }
        }
        route_residual[r] = capacity - load;
        // The penalty is paid once, however many routes are overloaded.
        if (load > capacity && d.feasible == 1) {
            d.feasible = 0;
            d.cost += overload_penalty;
        }
        d.cost += length + problem.distance(v, 0);
    }
    // Rounded up through the double quotient; for the non-negative totals that
    // occur this is the ceiling of transferred / capacity.
    const double x = static_cast<double>(transferred) / capacity;
    // With capacity 100 and 250 transferred, x is 2.5, cars becomes 3 and 50 stays free; exactly
    // 200 keeps 2.
    int cars = static_cast<int>(x);
    if (x - cars != 0.0) cars = static_cast<int>(x + 1.0);
    d.Transfer_Car_Number = cars;
    d.transfer_residual = capacity * cars - transferred;
    d.cost += problem.transfer_cost_once * cars;
    return d;
}

void evaluate(Solution& s, const Problem& problem, int route_count) {
    // Writing into s here is harmless, as derive_fields never reads its residuals.
    const DerivedFields d = derive_fields(s, problem, route_count, s.route_residual, s.shared_residual);
    s.cost = d.cost;
    s.feasible = d.feasible;
    s.Transfer_Car_Number = d.Transfer_Car_Number;
    s.transfer_residual = d.transfer_residual;
}

}  // namespace varno
