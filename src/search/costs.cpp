#include "search/costs.h"

#include <cstddef>
#include <limits>

namespace varno {

// A transfer customer stays stored in its route but is off the vehicle's path,
// so the path neighbour of a node is the nearest stored non-transfer node in
// the walking direction, or the depot when the route runs out (the walks and
// the removal and insertion costs are inline in the header).

int cheapest_insertion(int cost, const Problem& problem, int c, int q, Solution& s, int* position) {
    int* const route = s.routes.row(q);
    const int n = s.route_len[q];
    route[n] = 0;
    *position = 0;
    // Every place costs the same for a customer that is off the path.
    if (s.Customer_Transfer[c] != 0) return cost;
    const int* const dc = problem.distances_from(c);
    int best = std::numeric_limits<int>::max();
    // P: the path predecessor of position p, the last route customer before
    // it (or the depot), carried along instead of walked back each time.
    int P = 0;
    for (int p = 0; p <= n; ++p) {
        const int next = route[p];
        const int S = path_successor(s, next);
        const int value = cost + dc[S] - problem.distance(P, S) + dc[P];
        if (value < best) {  // an equal value later on does not replace the first
            best = value;
            *position = p;
        }
        if (next != 0 && s.Customer_Transfer[next] == 0) P = next;
    }
    return best;
}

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

int calculate_swap_cost_inclusive(const Problem& problem, int original_cost, int i, int j, int customeri,
                                  int icustomer_preceding, int icustomer_successor, int customerj,
                                  int jcustomer_preceding, int jcustomer_successor, const Solution& s) {
    if (j == i + 1) {
        if (s.Customer_Transfer[customeri] != 0 || s.Customer_Transfer[customerj] != 0) return original_cost;
        const int S = path_successor(s, jcustomer_successor);
        const int P = path_predecessor(s, icustomer_preceding);
        // The link between the two has the same length both ways and cancels.
        return original_cost + problem.distance(customeri, S) - problem.distance(P, customeri) +
               problem.distance(customerj, P) - problem.distance(customerj, S);
    }
    return original_cost +
           calculate_swap_cost_exclusive(problem, icustomer_preceding, icustomer_successor, customeri, customerj, s) +
           calculate_swap_cost_exclusive(problem, jcustomer_preceding, jcustomer_successor, customerj, customeri, s);
}

}  // namespace varno
