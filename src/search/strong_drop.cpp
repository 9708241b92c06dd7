#include <algorithm>
#include <cstddef>
#include <limits>

#include "search/costs.h"
#include "search/scan_counters.h"
#include "search/self_check.h"
#include "search/strong_drop.h"

namespace varno {

int relocate_if_better(Solution& s, const Problem& problem, int c, int e, int q) {
    // Off the path, a transfer customer costs the same everywhere: never better.
    if (s.Customer_Transfer[c] != 0) return 0;
    const int base = removal_cost_in_place(s.cost, problem, c, s);
    // c is still stored in its route while route q is costed; only q is read.
    int position = 0;
    const int cost_new = cheapest_insertion(base, problem, c, q, s, &position);
    if (cost_new >= s.cost) return 0;
    move_customer(s, c, e, position, q);
    s.cost = cost_new;
    return 1;
}

namespace {

using PathStop = SearchWorkspace::PathStop;

PathStop* stops_of(SearchWorkspace& ws, int q) { return ws.path_stops.row(q); }

// Route r's reach box: the union over its path edges (u, v) of the squares
// centred on the edge's midpoint m with half-side d(u,v) / 2.
//
// Why a customer c far from it gains nothing by moving to r. c leaves a
// removal gain g = d(P,c) + d(c,S) - d(P,S); the move improves only through
// an edge with d(c,u) + d(c,v) - d(u,v) <= g - 1. Going back to Euclidean
// lengths (e <= d + 1/2, see NodePlane): e(c,u) + e(c,v) <= d(u,v) + g, and
// e(c,m) <= (e(c,u) + e(c,v)) / 2 <= d(u,v) / 2 + g / 2: c is within g / 2
// of the disc of radius d(u,v) / 2 around m, so of its square (which needs
// g >= 0). A route whose box is farther than g / 2 from c has no such edge.
Box reach_box(const PathStop* stops, int count, const NodePlane& plane) {
    Box box = Box::empty();
    for (int k = 0; k < count; ++k) {
        const int u = stops[k].customer;
        const int v = stops[k].next;
        const float mx = (plane.x[u] + plane.x[v]) * 0.5f;
        const float my = (plane.y[u] + plane.y[v]) * 0.5f;
        const float half = static_cast<float>(stops[k].link) * 0.5f;
        box.add(mx - half, my - half);
        box.add(mx + half, my + half);
    }
    return box;
}

// Whether c at (cx, cy) lies farther than reach from box (always when reach
// is negative).
bool beyond(const Box& box, float cx, float cy, float reach) {
    return reach < 0.0f || box.squared_distance(cx, cy) > reach * reach;
}

// Fills route r's path stops, and its reach box when the scan prunes.
void tabulate_stops(const Solution& s, const Problem& problem, int r, SearchWorkspace& ws, bool pruned) {
    const int* const route = s.routes.row(r);
    const int n = s.route_len[r];
    const int* const transfer = s.Customer_Transfer;
    PathStop* const stops = stops_of(ws, r);
    stops[0] = {0, -1, 0, 0};
    int count = 1;
    for (int p = 0; p < n; ++p) {
        const int c = route[p];
        if (transfer[c] != 0) continue;
        PathStop& last = stops[count - 1];
        last.next = c;
        last.link = problem.distance(last.customer, c);
        stops[count++] = {c, p, 0, 0};
    }
    PathStop& last = stops[count - 1];
    last.next = 0;
    last.link = problem.distance(last.customer, 0);
    ws.path_stop_count[r] = count;
    if (pruned) ws.route_reach[r] = reach_box(stops, count, ws.plane);
}

// cheapest_insertion of route customer c into route q from the stops, in two
// steps: the lowest change of the path length first, without branches, and
// the place that gives it only for a relocation that is made. All the stored
// positions from just behind a path node up to the next path node give the
// same change, so only the first of them is costed: the first position with
// the lowest change is the same.
int insertion_change(const PathStop& stop, const int* dc) { return dc[stop.next] - stop.link + dc[stop.customer]; }

// A stop's node is the previous stop's next node (the depot for the first),
// so each distance to c is read once and carried to the following stop.
int lowest_insertion_change(const PathStop* stops, int count, const int* dc) {
    int lowest = std::numeric_limits<int>::max();
    int here = dc[0];
    for (int k = 0; k < count; ++k) {
        const int there = dc[stops[k].next];
        lowest = std::min(lowest, here + there - stops[k].link);
        here = there;
    }
    return lowest;
}

int first_position_with(const PathStop* stops, const int* dc, int change) {
    int k = 0;
    while (insertion_change(stops[k], dc) != change) ++k;
    return stops[k].position + 1;
}

}  // namespace

// The relocations are those of relocate_if_better, made on the stops of every
// route, which a relocation changes for its two routes only.
void strong_drop_one_point(Solution& s, const Problem& problem, SearchWorkspace& ws) {
    const int vehicles_num = problem.vehicles_num;
    // The list of destination routes: candidates[0 .. listed - 1].
    int* const candidates = ws.candidates.data();
    int listed = 0;
    VARNO_NOTE_SEARCH_BASELINE(s, problem, ws, s.cost);
    const bool pruned = ws.prunes(problem.customers_num - 1, vehicles_num);
    for (int r = 0; r < vehicles_num; ++r) tabulate_stops(s, problem, r, ws, pruned);
    const float margin = ws.plane.margin;
    int moved = 0;
    for (int r = 0; r < vehicles_num; ++r) {
        int prev_e = -1;
        int n = s.route_len[r];
        for (int k = 0; k < n; ++k) {
            const int c = s.routes(r, k);
            const int e = effective_demand(s, problem, c);
            // Nothing has moved since the list was built for a customer of
            // this route with at least this demand, so every listed route still
            // has room; routes with room for c alone are not added.
            if (e > prev_e || moved == 1) {
                // Written for every route and kept when it qualifies: no branch.
                listed = 0;
                for (int q = 0; q < vehicles_num; ++q) {
                    candidates[listed] = q;
                    listed += (q != r) & (s.route_residual[q] >= e);
                }
            }
            moved = 0;
            prev_e = e;
            // Off the path, a transfer customer costs the same everywhere: never moved.
            if (s.Customer_Transfer[c] != 0) continue;
            // A customer that has moved is tried again from its new route
            // against the rest of the list; its removal cost changes with it.
            const int* const dc = problem.distances_from(c);
            const float cx = pruned ? ws.plane.x[c] : 0.0f;
            const float cy = pruned ? ws.plane.y[c] : 0.0f;
            int base = removal_cost_in_place(s.cost, problem, c, s);
            for (int l = 0; l < listed; ++l) {
                const int q = candidates[l];
                // The depot behind the last customer, as cheapest_insertion leaves it.
                s.routes.row(q)[s.route_len[q]] = 0;
                const PathStop* const stops = stops_of(ws, q);
                VARNO_COUNT(insertion_routes, 1);
                VARNO_COUNT(insertion_stops, ws.path_stop_count[q]);
                if (pruned && beyond(ws.route_reach[q], cx, cy, static_cast<float>(s.cost - base) * 0.5f + margin)) {
#ifndef NDEBUG
                    const int change = lowest_insertion_change(stops, ws.path_stop_count[q], dc);
                    if (base + change < s.cost) report_wrong_skip("strong_drop_one_point", c, base + change - s.cost);
#endif
                    VARNO_COUNT(skipped_routes, 1);
                    VARNO_COUNT(skipped_stops, ws.path_stop_count[q]);
                    continue;
                }
                const int change = lowest_insertion_change(stops, ws.path_stop_count[q], dc);
                const int cost_new = base + change;
                if (cost_new >= s.cost) continue;
                const int position = first_position_with(stops, dc, change);
                const int from = s.index.customer_route[c];
                move_customer(s, c, e, position, q);
                s.cost = cost_new;
                tabulate_stops(s, problem, from, ws, pruned);
                tabulate_stops(s, problem, q, ws, pruned);
                base = removal_cost_in_place(s.cost, problem, c, s);
                moved = 1;
                VARNO_CHECK_MOVE(s, problem, ws, s.cost);
            }
            if (moved == 1) n = s.route_len[r];
            // When c has left, its follower has moved up into position k and
            // is passed over.
        }
    }
    clear_penalty_when_within_capacity(s, vehicles_num);
    VARNO_CHECK_MOVE(s, problem, ws, s.cost);
}

}  // namespace varno
