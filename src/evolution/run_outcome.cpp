/*
 * Copies a run's best into values the outcome owns, replacing its earlier routes and transfer
 * customers and leaving its seed, totals, levels and trace untouched.
 */
#include "evolution/run_outcome.h"

namespace varno {

void describe_best(const Solution& best, int customers_num, RunOutcome& outcome) {
    outcome.cost = best.cost;
    outcome.feasible = best.feasible != 0;
    outcome.transfer_cars = best.Transfer_Car_Number;
    outcome.routes.assign(static_cast<std::size_t>(best.route_count), {});
    for (int r = 0; r < best.route_count; ++r) {
        const int* route = best.routes.row(r);
        outcome.routes[static_cast<std::size_t>(r)].assign(route, route + best.route_len[r]);
    }
    outcome.transfer_customers.clear();
    // Node 0 is the depot, so the scan starts at 1.
    for (int c = 1; c < customers_num; ++c)
        if (best.Customer_Transfer[c] != 0) outcome.transfer_customers.push_back(c);
}

}  // namespace varno
