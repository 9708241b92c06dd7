#pragma once

#include <cstddef>
#include <vector>

namespace varno {

// Working arrays of the local search, made once per run and reused by every
// call, so that the hot path allocates nothing.
struct SearchWorkspace {
    SearchWorkspace(int customers_num, int vehicles_num)
        : route_customers(static_cast<std::size_t>(customers_num)),
          route_begin(static_cast<std::size_t>(vehicles_num) + 1) {
        candidates.reserve(static_cast<std::size_t>(vehicles_num));
        untransfer.reserve(static_cast<std::size_t>(customers_num));
    }

    std::vector<int> candidates;  // destination routes of strong_drop_one_point
    std::vector<int> untransfer;  // transfer customers gathered by the un-transfer step

    // two_swap's view of the routes: the route (non-transfer) customers of
    // every route in stored order, route r at entries route_begin[r] ..
    // route_begin[r + 1] - 1, each with what the pair costs read of it.
    struct RouteCustomer {
        int customer;
        int demand;
        int position;  // stored position in its route
        int before;    // path neighbours (0: the depot)
        int after;
        int gain;      // path length saved by taking it out before the neighbours are joined
    };
    std::vector<RouteCustomer> route_customers;
    std::vector<int> route_begin;
};

}  // namespace varno
