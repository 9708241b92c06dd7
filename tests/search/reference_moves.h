/*
 * Copies a Solution into a Record and runs the local search on that copy, so its decisions and
 * draws can be compared with another run from the same state. LS drives the rest: each round
 * transfer_move may take a customer off its route's path, two_swap exchanges customers and
 * strong_drop relocates them; repair, and evaluate if that fails, follow while the solution is
 * infeasible. The moves price a change from path neighbours, edit the record through insert,
 * remove and swap, and carry cost and residuals forward by differences; evaluate alone computes
 * them from scratch. The order and number of draws belong to the result, so none may be added,
 * dropped or moved.
 */
#pragma once

// A plain, deliberately unoptimised version of the local search, written on
// its own simple record (vectors, no shared buffer, no caches, no hoisting),
// so that the tuned moves of src/search can be checked decision by decision
// against it. Every step here is the obvious one: path neighbours are walked
// afresh for every cost, every pair is costed through the general formulas,
// and every capacity test is written out. Keep it that way: its worth is
// that it is easy to read, not that it is fast.

#include <climits>
#include <cstddef>
#include <vector>

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"

namespace varno::testing::reference {

// route_of and position_of are the inverse of routes: routes[route_of[c]][position_of[c]] is c for
// every routed customer, and each edit has to change both sides. Entries of a route from len[r] on
// mean nothing.
struct Record {
    int vehicles = 0;
    int nodes = 0;
    std::vector<std::vector<int>> routes;  // each with room for nodes entries
    std::vector<int> len, residual, route_of, position_of, transfer, shared_residual;
    // While feasible is 0, cost contains a single penalty of 100; whoever sets feasible back to 1
    // must take it off.
    int cost = 0, feasible = 0, route_count = 0, transfer_cars = 0, transfer_residual = 0;
};

// The record repeating every field of s (the end slot behind each route included).
inline Record record_of(const Solution& s, const Problem& problem) {
    Record l;
    l.vehicles = problem.vehicles_num;
    l.nodes = problem.customers_num;
    // A route can hold at most nodes - 1 customers, so nodes entries leave room for the slot
    // behind the last one, which insert writes when it appends.
    l.routes.assign(l.vehicles, std::vector<int>(l.nodes));
    for (int r = 0; r < l.vehicles; ++r)
        for (int j = 0; j <= s.route_len[r] && j < l.nodes; ++j) l.routes[r][j] = s.routes(r, j);
    l.len.assign(s.route_len, s.route_len + l.vehicles);
    l.residual.assign(s.route_residual, s.route_residual + l.vehicles);
    l.route_of.assign(s.index.customer_route, s.index.customer_route + l.nodes);
    l.position_of.assign(s.index.customer_position, s.index.customer_position + l.nodes);
    l.transfer.assign(s.Customer_Transfer, s.Customer_Transfer + l.nodes);
    l.shared_residual.assign(s.shared_residual, s.shared_residual + problem.shared->route_count);
    l.cost = s.cost;
    l.feasible = s.feasible;
    l.route_count = s.route_count;
    l.transfer_cars = s.Transfer_Car_Number;
    l.transfer_residual = s.transfer_residual;
    return l;
}

// Keeps no search state of its own, only references to the problem and the generator, which must
// both outlive it. The const moves make no draws; transfer_move, repair and LS do.
class Moves {
public:
    Moves(const Problem& problem, Rng& rng) : P(problem), rng_(rng) {}

    int dist(int a, int b) const { return P.distance(a, b); }
    int demand(int c) const { return P.customers[c].demand; }
    // A transfer customer weighs nothing on its route, so capacity tests and residual updates use
    // this value and not the plain demand.
    int effective(const Record& s, int c) const { return s.transfer[c] == 0 ? demand(c) : 0; }

    // ---- record primitives ----
    void insert(Record& s, int c, int d, int p, int r) const {
        // A place p at or beyond the end appends. Otherwise the tail is shifted from the back, so
        // that no entry is overwritten before it has been copied.
        const int n = s.len[r];
        int place = n;
        if (n > p) {
            for (int k = n - 1; k >= p; --k) {
                s.routes[r][k + 1] = s.routes[r][k];
                s.position_of[s.routes[r][k + 1]] += 1;
            }
            place = p;
        }
        s.route_of[c] = r;
        s.routes[r][place] = c;
        s.position_of[c] = place;
        s.len[r] += 1;
        // d is charged only for a customer that the route itself serves; cost is left to the
        // caller.
        if (s.transfer[c] == 0) s.residual[r] -= d;
    }
    void remove(Record& s, int c) const {
        // Closes the gap but leaves c's own index entries and the route's residual as they were.
        // The caller gives the demand back and must insert c again before anything looks c up.
        const int r = s.route_of[c], p = s.position_of[c], n = s.len[r];
        s.len[r] = n - 1;
        for (int k = p + 1; k <= n - 1; ++k) {
            s.routes[r][k - 1] = s.routes[r][k];
            s.position_of[s.routes[r][k - 1]] = k - 1;
        }
    }
    void swap(Record& s, int a, int b) const {
        // All four places are read before the first write, which also makes the exchange work
        // within one route. Residuals stay untouched: two_swap corrects them when the routes
        // differ.
        const int ra = s.route_of[a], pa = s.position_of[a], rb = s.route_of[b], pb = s.position_of[b];
        s.routes[rb][pb] = a;
        s.routes[ra][pa] = b;
        s.route_of[a] = rb;
        s.position_of[a] = pb;
        s.route_of[b] = ra;
        s.position_of[b] = pa;
    }

    // Full evaluation: loads, path lengths, overload penalty and transfer cars.
    void evaluate(Record& s) const {
        s.feasible = 1;
        s.cost = 0;
        // Starting again from the problem's own values keeps a repeated evaluation from
        // subtracting the same demands twice.
        s.shared_residual = P.shared->route_residual;
        int carried = 0;
        for (int r = 0; r < s.vehicles; ++r) {
            int load = 0;
            for (int j = 0; j < s.len[r]; ++j) {
                const int c = s.routes[r][j];
                if (s.transfer[c] == 0) {
                    load += demand(c);
                } else {
                    s.shared_residual[P.shared->customer_route[c]] -= demand(c);
                    carried += demand(c);
                }
            }
            s.residual[r] = P.capacity - load;
            // The feasible flag makes the penalty a single charge: two overloaded routes still add
            // 100, not 200.
            if (load > P.capacity && s.feasible == 1) {
                s.feasible = 0;
                s.cost += 100;
            }
            // The path runs from 0 through the customers that are not transferred and back to 0;
            // the others keep their place in the route but add no distance.
            int length = 0, at = 0;
            for (int j = 0; j < s.len[r]; ++j) {
                const int c = s.routes[r][j];
                if (s.transfer[c] == 0) {
                    length += dist(at, c);
                    at = c;
                }
            }
            s.cost += length + dist(at, 0);
        }
        // Rounds up: with capacity 100 and 130 carried, 229 / 100 gives 2 cars and a residual of
        // 70. Nothing carried gives 0 cars.
        const int cars = (carried + P.capacity - 1) / P.capacity;
        s.transfer_cars = cars;
        s.transfer_residual = P.capacity * cars - carried;
        s.cost += P.transfer_cost_once * cars;
    }

    // ---- neighbours and costs ----
    int stored_prev(const Record& s, int c) const {
        // Returns the neighbour as stored, which may be a transfer customer; the cost functions
        // pass it through path_prev or path_next to reach the one on the path.
        const int p = s.position_of[c];
        return p > 0 ? s.routes[s.route_of[c]][p - 1] : 0;
    }
    int stored_next(const Record& s, int c) const {
        const int r = s.route_of[c], p = s.position_of[c];
        return p < s.len[r] - 1 ? s.routes[r][p + 1] : 0;
    }
    int path_next(const Record& s, int x) const {
        // A depot or a customer on the path is its own answer. From a transfer customer the walk
        // goes on along its route, and running off the end yields the depot.
        if (x == 0 || s.transfer[x] == 0) return x;
        const int r = s.route_of[x];
        int p = s.position_of[x];
        do {
            ++p;
            x = p < s.len[r] ? s.routes[r][p] : 0;
        } while (!(x == 0 || s.transfer[x] == 0));
        return x;
    }
    int path_prev(const Record& s, int x) const {
        if (x == 0 || s.transfer[x] == 0) return x;
        const int r = s.route_of[x];
        int p = s.position_of[x];
        do {
            --p;
            x = p >= 0 ? s.routes[r][p] : 0;
        } while (!(x == 0 || s.transfer[x] == 0));
        return x;
    }
    int removal_cost(int cost, int prev, int next, int c, const Record& s) const {
        // A transfer customer is not on the path, so taking it out changes no distance.
        if (s.transfer[c] != 0) return cost;
        const int before = path_prev(s, prev), after = path_next(s, next);
        return cost + dist(before, after) - dist(c, after) - dist(before, c);
    }
    int insertion_cost(int cost, int prev, int next, int c, const Record& s) const {
        if (s.transfer[c] != 0) return cost;
        // With distances of 10 from c to each neighbour and 14 between them, the insertion adds 10
        // + 10 - 14 = 6.
        const int before = path_prev(s, prev), after = path_next(s, next);
        return cost + dist(c, after) - dist(before, after) + dist(before, c);
    }
    int swap_exclusive(int preceding, int successor, int old_c, int new_c, const Record& s) const {
        int before = path_prev(s, preceding), after = path_next(s, successor);
        const bool old_transfer = s.transfer[old_c] != 0, new_transfer = s.transfer[new_c] != 0;
        if (!old_transfer && !new_transfer) {
            const int removed = dist(old_c, after) + dist(before, old_c);
            // The two customers can be path neighbours without being stored side by side, as a and
            // b in x a t b y with t transferred. After the exchange old_c stands where new_c was,
            // so it takes over as the neighbour; otherwise the distance from new_c to itself would
            // be counted.
            if (after == new_c) after = old_c;
            if (before == new_c) before = old_c;
            return dist(new_c, after) + dist(before, new_c) - removed;
        }
        if (old_transfer && !new_transfer) return dist(new_c, after) + dist(before, new_c);
        return 0;
    }
    int swap_inclusive(int cost, int i, int j, int ci, int ip, int is, int cj, int jp, int js, const Record& s) const {
        // Needs i < j. For adjacent customers the link between them stays, walked the other way,
        // so only the two outer links change, which takes distances to be the same in both
        // directions. If either is a transfer customer, the order of the path does not change at
        // all.
        if (j == i + 1) {
            if (s.transfer[ci] != 0 || s.transfer[cj] != 0) return cost;
            const int after = path_next(s, js), before = path_prev(s, ip);
            return cost + dist(ci, after) - dist(before, ci) + dist(cj, before) - dist(cj, after);
        }
        return cost + swap_exclusive(ip, is, ci, cj, s) + swap_exclusive(jp, js, cj, ci, s);
    }

    // ---- moves ----
    void transfer_move(Record& s) {
        // The draw comes before every test, so a call uses exactly one number even when it changes
        // nothing. The result lies in 1 to customers_num - 1 and never hits the depot.
        const int c = rng_.draw() % (P.customers_num - 1) + 1;
        if (s.transfer[c] == 1) return;
        const int q = demand(c), shared_route = P.shared->customer_route[c];
        if (shared_route < 0) return;
        if (q > s.shared_residual[shared_route]) return;
        const int cost_new = removal_cost(s.cost, stored_prev(s, c), stored_next(s, c), c, s);
        // The path saving alone decides; the price of a further car is not part of this test and
        // is added below. The route's residual and feasible are not updated here.
        if (cost_new >= s.cost) return;
        s.transfer[c] = 1;
        if (s.transfer_residual >= q) {
            s.cost = cost_new;
            s.transfer_residual -= q;
        } else {
            s.transfer_cars += 1;
            s.cost = cost_new + P.transfer_cost_once;
            // The demand may be split between cars: with 10 left, capacity 100 and q = 30, the new
            // residual is 80, the same as evaluate gets from 120 carried in 2 cars.
            s.transfer_residual += P.capacity - q;
        }
        s.shared_residual[shared_route] -= q;
    }

    void two_swap(Record& s, int route_count) const {
        int cost = s.cost;
        for (int ri = 0; ri < route_count; ++ri) {
            for (int i = 0; i < s.len[ri]; ++i) {
            restart:
                // After an accepted exchange the scan starts again for the same position, which
                // now holds another customer, so ci and e must be read anew. This ends because
                // every exchange strictly lowers the cost.
                const int ci = s.routes[ri][i];
                const int e = effective(s, ci);
                for (int rj = ri; rj < route_count; ++rj) {
                    for (int j = (rj == ri ? i + 1 : 0); j <= s.len[rj] - 1; ++j) {
                        const int cj = s.routes[rj][j];
                        const int g = effective(s, cj);
                        if (rj == ri) {
                            const int ip = i == 0 ? 0 : s.routes[ri][i - 1];
                            // Position i + 1 exists, since j is greater than i and inside the same
                            // route.
                            const int is = s.routes[ri][i + 1];
                            const int jp = s.routes[ri][j - 1];
                            const int js = j == s.len[ri] - 1 ? 0 : s.routes[ri][j + 1];
                            const int cost_new = swap_inclusive(cost, i, j, ci, ip, is, cj, jp, js, s);
                            if (cost_new < cost) {
                                swap(s, ci, cj);
                                cost = cost_new;
                                goto restart;
                            }
                        } else {
                            // Each route gives up one demand and takes the other, and both must
                            // end at 0 or more. With a residual of -5, handing over 10 for 5
                            // passes, but 10 for 6 does not, even though the overload would
                            // shrink.
                            if (s.residual[ri] + e < g || s.residual[rj] + g < e) continue;
                            const int ip = i == 0 ? 0 : s.routes[ri][i - 1];
                            const int is = i == s.len[ri] - 1 ? 0 : s.routes[ri][i + 1];
                            const int jp = j == 0 ? 0 : s.routes[rj][j - 1];
                            const int js = j == s.len[rj] - 1 ? 0 : s.routes[rj][j + 1];
                            const int cost_new =
                                cost + swap_exclusive(jp, js, cj, ci, s) + swap_exclusive(ip, is, ci, cj, s);
                            if (cost_new < cost) {
                                swap(s, ci, cj);
                                s.residual[ri] += e - g;
                                s.residual[rj] += g - e;
                                cost = cost_new;
                                goto restart;
                            }
                        }
                    }
                }
            }
        }
        // Exchanges can remove the last overload; the penalty then leaves the cost together with
        // the flag.
        if (s.feasible == 0 && all_within(s)) {
            s.feasible = 1;
            cost -= 100;
        }
        s.cost = cost;
    }

    // The cheapest insertion of c into route q over every position, the first
    // one on ties; *position receives it.
    int cheapest(const Record& s, int base, int c, int q, int* position) const {
        const int n = s.len[q];
        int best = INT_MAX;
        *position = 0;
        // Place n means behind the last customer, so an empty route still offers one place. For a
        // transfer customer every place costs the same and the strict comparison keeps place 0.
        for (int p = 0; p <= n; ++p) {
            const int prev = p == 0 ? 0 : s.routes[q][p - 1];
            const int next = p == n ? 0 : s.routes[q][p];
            const int value = insertion_cost(base, prev, next, c, s);
            if (value < best) {
                best = value;
                *position = p;
            }
        }
        return best;
    }

    int relocate_if_better(Record& s, int c, int e, int q) const {
        // Both prices are taken while c is still in its route, so a refusal leaves the record
        // untouched. q must be another route with room for e, as capacity is not tested here. A
        // transfer customer never moves, because its cost cannot become strictly lower.
        const int base = removal_cost(s.cost, stored_prev(s, c), stored_next(s, c), c, s);
        int position = 0;
        const int cost_new = cheapest(s, base, c, q, &position);
        if (cost_new >= s.cost) return 0;
        const int r = s.route_of[c];
        remove(s, c);
        if (s.transfer[c] == 0) s.residual[r] += e;
        insert(s, c, e, position, q);
        s.cost = cost_new;
        return 1;
    }

    void strong_drop(Record& s) const {
        std::vector<int> list;
        int moved = 0;
        for (int r = 0; r < s.vehicles; ++r) {
            // Below any effective demand, so the first customer of each route builds a new list.
            int prev_e = -1;
            int n = s.len[r];
            for (int k = 0; k < n; ++k) {
                const int c = s.routes[r][k];
                const int e = effective(s, c);
                // The list is kept while demands do not grow and nothing has moved: routes with
                // room for 10 also have room for 5. It may then miss routes that fit only the
                // smaller demand, which is part of the decisions to reproduce. A move changes
                // residuals and forces a new list.
                if (e > prev_e || moved == 1) {
                    list.clear();
                    for (int q = 0; q < s.vehicles; ++q)
                        if (q != r && s.residual[q] >= e) list.push_back(q);
                }
                moved = 0;
                // The loop goes on after a move, so c may travel on from one listed route to a
                // later one if that is cheaper still.
                for (int q : list)
                    if (relocate_if_better(s, c, e, q) == 1) moved = 1;
                // The route is shorter now. k still advances, so the customer that slid into c's
                // place is not tried in this pass over the route.
                if (moved == 1) n = s.len[r];
                prev_e = e;
            }
        }
        if (s.feasible == 0 && all_within(s)) {
            s.feasible = 1;
            s.cost -= 100;
        }
    }

    void relocate_best(Record& s, int c, int f, int q) const {
        // Has to be computed before remove, as it reads c's neighbours from its place in the
        // route.
        const int base = removal_cost(s.cost, stored_prev(s, c), stored_next(s, c), c, s);
        const int r = s.route_of[c];
        remove(s, c);
        if (s.transfer[c] == 0) s.residual[r] += f;
        int position = 0;
        const int best = cheapest(s, base, c, q, &position);
        insert(s, c, f, position, q);
        s.cost = best;
    }

    int repair(Record& s) {
        // Starting from 0 lets a transfer customer, whose f is 0, pass the test below even when no
        // route has room.
        int max_residual = 0, max_route = 0;
        for (int q = 0; q < s.vehicles; ++q)
            if (s.residual[q] > max_residual) {
                max_residual = s.residual[q];
                max_route = q;
            }
        for (;;) {
            int r;
            // Draws until an overloaded route comes up, so the caller must make sure that there is
            // one; otherwise this never ends.
            do {
                r = rng_.draw() % s.vehicles;
            } while (!(s.residual[r] < 0));
            // A route of 5 allows 5 + 2 = 7 draws. An empty route with a negative residual gives a
            // limit of 0 and returns before the remainder by n is taken.
            const int n = s.len[r], limit = n + n / 2;
            int draws = 0, c = 0, f = 0;
            for (;;) {
                if (draws == limit) return -1;
                c = s.routes[r][rng_.draw() % n];
                ++draws;
                f = effective(s, c);
                if (f <= max_residual) break;
            }
            // Needed when all residuals are negative and f is 0: the draw below would then look
            // for a receiving route forever.
            bool any = false;
            for (int q = 0; q < s.vehicles; ++q)
                if (s.residual[q] >= f) any = true;
            // Relocations made in earlier turns stay in place when the repair gives up, and
            // feasible remains 0.
            if (!any) return -1;
            int q;
            do {
                q = rng_.draw() % s.vehicles;
            } while (!(s.residual[q] >= f));
            relocate_best(s, c, f, q);
            // The largest residual changes only when its own route receives the customer: any
            // other receiver just loses room, and r, overloaded before, ends below f. With
            // residuals 20 and 8, placing 10 in the first leaves 10 as the largest.
            if (q == max_route) {
                max_residual -= f;
                for (int k = 0; k < s.vehicles; ++k)
                    if (s.residual[k] > max_residual) {
                        max_route = k;
                        max_residual = s.residual[k];
                    }
            }
            // A route that is still over is not taken up directly; the next turn draws among all
            // routes again.
            if (s.residual[r] < 0) continue;
            if (!all_within(s)) continue;
            break;
        }
        s.feasible = 1;
        s.cost -= 100;
        return s.cost;
    }

    void LS(Record& s) {
        // Counts phases in a row that failed to lower the cost, where transfer_move with two_swap
        // is one phase and strong_drop the other. Two failures end the search unless a repair
        // succeeds in between. cost is not refreshed after a repair or an evaluation, so later
        // phases are still measured against the earlier value.
        int no_improvement = 0, cost = s.cost;
        for (;;) {
            transfer_move(s);
            two_swap(s, s.route_count);
            if (s.cost < cost) {
                cost = s.cost;
                no_improvement = 0;
            } else if (++no_improvement > 1) {
                return;
            }
            strong_drop(s);
            if (s.cost < cost) {
                cost = s.cost;
                no_improvement = 0;
            } else {
                ++no_improvement;
            }
            if (s.feasible == 0) {
                // There is an overloaded route to draw here, because strong_drop would have set
                // feasible to 1 if all residuals were 0 or more.
                repair(s);
                if (s.feasible == 1) {
                    no_improvement = 0;
                } else {
                    // After a failed repair one transfer customer, drawn from a list in ascending
                    // order, goes back onto its route. With no such customer no number is drawn.
                    std::vector<int> carried;
                    for (int c = 1; c <= P.customers_num - 1; ++c)
                        if (s.transfer[c] == 1) carried.push_back(c);
                    if (!carried.empty()) s.transfer[carried[rng_.draw() % static_cast<int>(carried.size())]] = 0;
                    // The changed flag affects loads, path, shared residuals and cars alike, so
                    // everything is computed anew, including residuals that transfer_move had left
                    // behind.
                    evaluate(s);
                }
            }
            if (!(no_improvement < 2)) return;
        }
    }

private:
    static bool all_within(const Record& s) {
        for (int r = 0; r < s.vehicles; ++r)
            if (s.residual[r] < 0) return false;
        return true;
    }

    const Problem& P;
    Rng& rng_;
};

}  // namespace varno::testing::reference
