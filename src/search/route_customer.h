#pragma once

namespace varno {

// One entry of two_swap's table of the route (non-transfer) customers, with
// what the pair costs read of it.
struct RouteCustomer {
    int customer;
    int demand;
    int position;  // stored position in its route
    int before;    // path neighbours (0: the depot)
    int after;
    int gain;      // path length saved by taking it out before the neighbours are joined
    int residual;  // route_residual of its route
};

}  // namespace varno
