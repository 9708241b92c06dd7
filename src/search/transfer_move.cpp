#include "search/transfer_move.h"
#include "search/costs.h"

namespace varno {

void transfer_move(Solution& s, const Problem& problem, Rng& rng) {
    // The draw is made on every call, so that the sequence of draws of a run
    // does not depend on whether the move is made.
    const int c = rng.draw() % (problem.customers_num - 1) + 1;
    if (s.Customer_Transfer[c] != 0) return;
    const int shared_route = problem.shared->customer_route[c];
    // A customer that no shared route names has nowhere to be carried.
    if (shared_route == SharedRoutes::no_route) return;
    const int q = problem.customers[c].demand;
    if (q > s.shared_residual[shared_route]) return;

    const int cost_new = removal_cost_in_place(s.cost, problem, c, s);
    // Judged on the route saving alone: a move that needs a new car is made
    // even when the car's price outweighs the saving.
    if (cost_new >= s.cost) return;

    s.Customer_Transfer[c] = 1;
    if (s.transfer_residual >= q) {
        s.cost = cost_new;
        s.transfer_residual -= q;
    } else {
        s.Transfer_Car_Number += 1;
        s.cost = cost_new + problem.transfer_cost_once;
        s.transfer_residual += problem.capacity - q;
    }
    s.shared_residual[shared_route] -= q;
    // route_residual and feasible of c's route are left as they are until the
    // next full evaluation: the route keeps counting c's demand.
}

}  // namespace varno
