#include "search/swap_costs.h"

#include "search/costs.h"

namespace varno {

int calculate_swap_cost_exclusive(const Problem& problem, int customer_preceding, int customer_successor,
                                  int customer_old, int customer_new, const Solution& s) {
    int P = path_predecessor(s, customer_preceding);
    int S = path_successor(s, customer_successor);
    const bool old_transfer = s.Customer_Transfer[customer_old] != 0;
    // A transfer customer taking the place adds nothing to the path; one
    // leaving it took nothing away, so the newcomer's detour counts in full.
    if (s.Customer_Transfer[customer_new] != 0) return 0;
    if (old_transfer) return problem.distance(customer_new, S) + problem.distance(P, customer_new);
    const int removed = problem.distance(customer_old, S) + problem.distance(P, customer_old);
    // When only transfer customers separate the two, the walk reaches the
    // other customer, which after the exchange stands where customer_new was.
    if (S == customer_new) S = customer_old;
    if (P == customer_new) P = customer_old;
    return problem.distance(customer_new, S) + problem.distance(P, customer_new) - removed;
}

int calculate_swap_cost_inclusive(const Problem& problem, int running_cost, int i, int j, int customeri,
                                  int icustomer_preceding, int icustomer_successor, int customerj,
                                  int jcustomer_preceding, int jcustomer_successor, const Solution& s) {
    if (j == i + 1) {
        if (s.Customer_Transfer[customeri] != 0 || s.Customer_Transfer[customerj] != 0) return running_cost;
        const int S = path_successor(s, jcustomer_successor);
        const int P = path_predecessor(s, icustomer_preceding);
        // The link between the two has the same length both ways and cancels.
        return running_cost + problem.distance(customeri, S) - problem.distance(P, customeri) +
               problem.distance(customerj, P) - problem.distance(customerj, S);
    }
    return running_cost +
           calculate_swap_cost_exclusive(problem, icustomer_preceding, icustomer_successor, customeri, customerj, s) +
           calculate_swap_cost_exclusive(problem, jcustomer_preceding, jcustomer_successor, customerj, customeri, s);
}

}  // namespace varno
