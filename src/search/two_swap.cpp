#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "search/costs.h"
#include "search/scan_counters.h"
#include "search/self_check.h"
#include "search/two_swap.h"

namespace varno {

// Only pairs of two route customers are looked at. A pair with a transfer
// customer is never costed below the current cost: the change at the place
// the transfer customer takes is 0, and the change at its own place is 0 or a
// whole detour, never negative; so such a pair is never exchanged and costing
// it would change nothing.
//
// The costs are those of calculate_swap_cost_inclusive / _exclusive, written
// out here on a table of the route customers of every route with their path
// neighbours and removal gains (SearchWorkspace), so that the pair loops walk
// no paths, call nothing and skip no transfer customers. An exchange keeps
// every route's length and transfer customers, so the table keeps its shape
// and only the one or two routes it touches are refilled. The sums are
// regrouped, never rounded: every cost is the same integer, so every decision
// is the same.

namespace {

using RouteCustomer = SearchWorkspace::RouteCustomer;

// Fills route r's entries from route_begin[r] on; returns the entry after them.
int tabulate_route(const Solution& s, const Problem& problem, int r, SearchWorkspace& ws) {
    const int* const route = s.routes.row(r);
    const int n = s.route_len[r];
    const int* const transfer = s.Customer_Transfer;
    RouteCustomer* const first = ws.route_customers.data() + ws.route_begin[r];
    RouteCustomer* entry = first;
    for (int p = 0; p < n; ++p) {
        const int c = route[p];
        if (transfer[c] != 0) continue;
        entry->customer = c;
        entry->demand = problem.demand(c);
        entry->position = p;
        entry->residual = s.route_residual[r];
        entry->before = entry == first ? 0 : entry[-1].customer;
        entry->after = 0;
        if (entry != first) entry[-1].after = c;
        ++entry;
    }
    for (RouteCustomer* k = first; k != entry; ++k)
        k->gain = problem.distance(k->customer, k->after) + problem.distance(k->before, k->customer);
    return static_cast<int>(entry - ws.route_customers.data());
}

// Path neighbours and removal gain of entry k from its neighbouring entries,
// route r's entries being first .. last - 1.
void relink(RouteCustomer* table, int k, int first, int last, const Problem& problem) {
    if (k < first || k >= last) return;
    RouteCustomer& entry = table[k];
    entry.before = k > first ? table[k - 1].customer : 0;
    entry.after = k + 1 < last ? table[k + 1].customer : 0;
    entry.gain = problem.distance(entry.customer, entry.after) + problem.distance(entry.before, entry.customer);
}

// After an exchange of the customers of entries ka (route a) and kb (route
// b, maybe a): only the two entries and their neighbours see other path
// neighbours, and, when the routes differ, every entry of the two routes
// another residual.
void exchange_entries(const Solution& s, const Problem& problem, SearchWorkspace& ws, int ka, int a, int kb, int b) {
    RouteCustomer* const table = ws.route_customers.data();
    const int* const begin = ws.route_begin.data();
    std::swap(table[ka].customer, table[kb].customer);
    std::swap(table[ka].demand, table[kb].demand);
    if (a != b)
        for (const int r : {a, b})
            for (int k = begin[r]; k < begin[r + 1]; ++k) table[k].residual = s.route_residual[r];
    for (int k = ka - 1; k <= ka + 1; ++k) relink(table, k, begin[a], begin[a + 1], problem);
    for (int k = kb - 1; k <= kb + 1; ++k) relink(table, k, begin[b], begin[b + 1], problem);
}

// The pair cost of customer i against the entries of later routes.
struct CrossScan {
    const int* di;   // distances from i
    const int* dPi;  // from i's path neighbours
    const int* dSi;
    int removed_i;
    int e;           // i's demand
    int residual_i;  // its route's residual

    // customeri at b's place, then b's customer at customeri's.
    int change(const RouteCustomer& b) const {
        return (di[b.after] + di[b.before] - b.gain) + (dSi[b.customer] + dPi[b.customer] - removed_i);
    }
    // Each route must end within its capacity; equality passes:
    // e - residual_j <= g <= e + residual_i, which no demand meets when the
    // residuals add up below 0. The pair is costed whatever the test says,
    // and the three signs are tested at once, so that the loop has one rarely
    // taken branch instead of unpredictable ones.
    bool improves(const RouteCustomer& b, int& out) const {
        const int g = b.demand;
        out = change(b);
        const int room_j = g - (e - b.residual);
        const int room_i = e + residual_i - g;
        return (~(room_j | room_i) & out) < 0;
    }
};

#ifndef NDEBUG
// Every partner in the chunks the bound passed over (bits clear in mask) must
// leave the cost where it is.
void check_passed_over(const CrossScan& scan, const SearchWorkspace& ws, int c0, int count, std::uint64_t mask,
                       int chunk_end, int entry_end) {
    const PartnerChunks& chunks = ws.partner_chunks;
    for (int k = 0; k < count; ++k) {
        if ((mask >> k) & 1) continue;
        const int c = c0 + k;
        const int last = c + 1 < chunk_end ? chunks.first[c + 1] : entry_end;
        for (int kj = chunks.first[c]; kj < last; ++kj) {
            const int change = scan.change(ws.route_customers[kj]);
            if (change < 0) report_wrong_skip("two_swap", ws.route_customers[kj].customer, change);
        }
    }
}
#endif

// The first entry of the routes after routei whose exchange with a (the
// entry scan is for) improves, or -1; the same entry as the plain scan finds.
// Only chunks that may hold one are costed, in table order. Each passing
// chunk is costed as a run of PartnerChunks::width entries from its first, so
// that a short chunk also costs some entries after it: they come later in the
// table than every entry costed before them, so the first improving entry is
// still the first of the table, and those past the table are never taken.
int first_improving_pruned(const CrossScan& scan, const SearchWorkspace& ws, int routei, int route_count,
                           const RouteCustomer& a, int& change) {
    const PartnerChunks& chunks = ws.partner_chunks;
    const NodePlane& plane = ws.plane;
    const RouteCustomer* const table = ws.route_customers.data();
    const int end = ws.route_begin[route_count];
    const int chunk_end = chunks.route_chunk[route_count];
    const float px = plane.x[a.before];
    const float py = plane.y[a.before];
    const float sx = plane.x[a.after];
    const float sy = plane.y[a.after];
    const float removed = static_cast<float>(a.gain);
    for (int c0 = chunks.route_chunk[routei + 1]; c0 < chunk_end; c0 += PartnerChunks::block) {
        const int count = std::min(PartnerChunks::block, chunk_end - c0);
        std::uint64_t mask = passing_chunks(chunks, c0, count, px, py, sx, sy, removed);
        VARNO_COUNT(chunk_tests, count);
#ifndef NDEBUG
        check_passed_over(scan, ws, c0, count, mask, chunk_end, end);
#endif
        while (mask != 0) {
            const int first = chunks.first[c0 + std::countr_zero(mask)];
            mask &= mask - 1;
            VARNO_COUNT(cross_costed, PartnerChunks::width);
            for (int kj = first; kj < first + PartnerChunks::width; ++kj)
                if (scan.improves(table[kj], change) && kj < end) return kj;
        }
    }
    return -1;
}

}  // namespace

void two_swap(Solution& s, const Problem& problem, int route_count, SearchWorkspace& ws) {
    const auto row = [&](int c) { return problem.distances_from(c); };
    const RouteCustomer* const table = ws.route_customers.data();
    const int* const begin = ws.route_begin.data();

    ws.route_begin[0] = 0;
    for (int r = 0; r < route_count; ++r) {
        ws.route_begin[r + 1] = tabulate_route(s, problem, r, ws);
        // The slot behind the last customer is left holding the depot, as
        // cheapest_insertion leaves it.
        s.routes.row(r)[s.route_len[r]] = 0;
    }
    const int end = begin[route_count];
    const bool pruned = ws.prunes(end, route_count);
    if (pruned) {
        ws.partner_chunks.route_chunk[0] = 0;
        for (int r = 0; r < route_count; ++r)
            ws.partner_chunks.chunk_route(table, begin[r], begin[r + 1], r, problem, ws.plane);
        // Costed after a short last chunk, never taken.
        for (int k = end; k < end + PartnerChunks::width; ++k) ws.route_customers[k] = RouteCustomer{};
    }

    int running_cost = s.cost;
    VARNO_NOTE_SEARCH_BASELINE(s, problem, ws, running_cost);
    for (int routei = 0; routei < route_count; ++routei) {
        const int endi = begin[routei + 1];
        for (int ki = begin[routei]; ki < endi; ++ki) {
        restart:
            // After an exchange the customer now at this place is scanned
            // again against all its partners; earlier places are not revisited.
            const RouteCustomer& a = table[ki];
            const int customeri = a.customer;
            const int e = a.demand;
            const int Pi = a.before;
            const int Si = a.after;
            const int removed_i = a.gain;
            const int* const di = row(customeri);

            // Same route. When only transfer customers stand between the two,
            // each is the other's path neighbour, and after the exchange the
            // neighbour is the customer that moved into the other place.
            for (int kj = ki + 1; kj < endi; ++kj) {
                const RouteCustomer& b = table[kj];
                const int customerj = b.customer;
                const int* const dj = row(customerj);
                int cost_new;
                if (b.position == a.position + 1) {
                    // The link between the two has the same length both ways and cancels.
                    cost_new = running_cost + di[b.after] - di[Pi] + dj[Pi] - dj[b.after];
                } else {
                    const int at_i = dj[Si == customerj ? customeri : Si] + dj[Pi == customerj ? customeri : Pi];
                    const int at_j = di[b.after == customeri ? customerj : b.after] +
                                     di[b.before == customeri ? customerj : b.before];
                    cost_new = running_cost + (at_i - removed_i) + (at_j - b.gain);
                }
                if (cost_new < running_cost) {
                    swap_customers(s, customeri, customerj);
                    exchange_entries(s, problem, ws, ki, routei, kj, routei);
                    running_cost = cost_new;
                    VARNO_CHECK_MOVE(s, problem, ws, running_cost);
                    goto restart;
                }
            }

            // Other routes: the walks from one route never reach the other,
            // so no neighbour is replaced. customerj's distances to Pi and Si
            // are read from the rows of Pi and Si, fixed for the whole loop.
            // The routes after routei follow one another in the table and are
            // scanned as one run, each entry carrying its route's residual.
            const CrossScan scan{di, row(Pi), row(Si), removed_i, e, s.route_residual[routei]};
            int kj = -1;
            int change = 0;
            if (pruned) {
                kj = first_improving_pruned(scan, ws, routei, route_count, a, change);
            } else {
                for (int k = endi; k < end; ++k)
                    if (scan.improves(table[k], change)) {
                        kj = k;
                        break;
                    }
            }
            VARNO_COUNT(cross_pairs, (kj >= 0 ? kj + 1 : end) - endi);
            if (!pruned) VARNO_COUNT(cross_costed, (kj >= 0 ? kj + 1 : end) - endi);
            if (kj >= 0) {
                const int g = table[kj].demand;
                const int customerj = table[kj].customer;
                const int routej = s.index.customer_route[customerj];
                swap_customers(s, customeri, customerj);
                s.route_residual[routei] += e - g;
                s.route_residual[routej] += g - e;
                exchange_entries(s, problem, ws, ki, routei, kj, routej);
                // Only kj and its neighbouring entries have changed in routej
                // (routei's chunks are not read again in this call).
                if (pruned)
                    ws.partner_chunks.refresh_route(table, begin[routej], begin[routej + 1], routej, kj - 1, kj + 1,
                                                    problem, ws.plane);
                running_cost += change;
                VARNO_CHECK_MOVE(s, problem, ws, running_cost);
                goto restart;
            }
        }
    }
    s.cost = running_cost;
    clear_penalty_when_within_capacity(s, route_count);
    VARNO_CHECK_MOVE(s, problem, ws, s.cost);
}

}  // namespace varno
