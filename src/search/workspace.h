#pragma once

#include <cstddef>
#include <vector>

#include "common/matrix.h"
#include "common/stop_request.h"
#include "model/problem.h"
#include "search/node_plane.h"
#include "search/partner_chunks.h"
#include "search/route_customer.h"

namespace varno {

// Working arrays of the local search, made once per run and reused by every
// call, so that the hot path allocates nothing.
struct SearchWorkspace {
    explicit SearchWorkspace(const Problem& problem)
        : candidates(static_cast<std::size_t>(problem.vehicles_num)),
          route_customers(static_cast<std::size_t>(problem.customers_num + PartnerChunks::width)),
          route_begin(static_cast<std::size_t>(problem.vehicles_num) + 1),
          path_stops(problem.vehicles_num, problem.customers_num),
          path_stop_count(static_cast<std::size_t>(problem.vehicles_num)),
          plane(problem),
          partner_chunks(problem.customers_num, problem.vehicles_num),
          route_reach(static_cast<std::size_t>(problem.vehicles_num), Box::empty()),
          audit_route_residual(static_cast<std::size_t>(problem.vehicles_num)),
          audit_shared_residual(static_cast<std::size_t>(problem.shared->route_count)),
          baseline_route_offset(static_cast<std::size_t>(problem.vehicles_num)),
          baseline_shared_offset(static_cast<std::size_t>(problem.shared->route_count)) {
        untransfer.reserve(static_cast<std::size_t>(problem.customers_num));
    }

    // Asked before every pass of LS, which returns at once when it says yes
    // (the trial is then given up). Null: LS runs to its end.
    const StopRequest* stop = nullptr;

    std::vector<int> candidates;  // destination routes of strong_drop_one_point
    std::vector<int> untransfer;  // transfer customers gathered by the un-transfer step

    // two_swap's view of the routes: the route (non-transfer) customers of
    // every route in stored order, route r at entries route_begin[r] ..
    // route_begin[r + 1] - 1, followed by PartnerChunks::width entries that
    // the scan may read but never takes.
    using RouteCustomer = varno::RouteCustomer;
    std::vector<RouteCustomer> route_customers;
    std::vector<int> route_begin;

    // strong_drop_one_point's view of the routes: the places where an
    // insertion can change the path, one stop per path node (the depot first,
    // then the route customers in stored order), route r's path_stop_count[r]
    // stops in row r. Inserting right behind a stop's node
    // puts the newcomer between the node and the next path node.
    struct PathStop {
        int customer;  // 0: the depot at the route's start
        int position;  // stored position (-1 for the depot)
        int next;      // next path node (0: the depot at the end)
        int link;      // distance from customer to next
    };
    Matrix<PathStop> path_stops;  // row r: route r's stops
    std::vector<int> path_stop_count;

    // Passing over partners and destination routes that provably cannot
    // improve: the coordinates (not usable when the workspace was made
    // without a problem), two_swap's chunks of partners, and per route the
    // box that holds every customer whose insertion there can gain anything
    // (strong_drop_one_point).
    enum class Pruning { automatic, never, always };
    Pruning pruning = Pruning::automatic;
    NodePlane plane;
    PartnerChunks partner_chunks;
    std::vector<Box> route_reach;

    // Whether a scan over route_customers_count customers in routes routes
    // passes over what the bounds exclude. Either way it makes the same
    // decisions; on few or short routes the bounds cost more than they save.
    // Debug builds always use them, and cost what they pass over to check
    // the bounds (see self_check.h).
    bool prunes(int route_customers_count, int routes) const {
        if (!plane.usable || pruning == Pruning::never) return false;
#ifdef NDEBUG
        return pruning == Pruning::always || (route_customers_count >= 150 && route_customers_count >= 8 * routes);
#else
        static_cast<void>(route_customers_count);
        static_cast<void>(routes);
        return true;
#endif
    }

    // The debug checks of the moves: the residuals a full evaluation gives,
    // and how far the kept fields stood from it when a move began.
    std::vector<int> audit_route_residual;
    std::vector<int> audit_shared_residual;
    std::vector<int> baseline_route_offset;
    std::vector<int> baseline_shared_offset;
    int baseline_cost_offset = 0;
    int baseline_car_offset = 0;
    int baseline_car_room_offset = 0;
};

}  // namespace varno
