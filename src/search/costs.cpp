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

}  // namespace varno
