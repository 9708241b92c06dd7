/*
 * Compares the fields a search keeps up to date with those derive_fields computes afresh from the
 * routes, and aborts at the first mismatch. check_search_state compares the values themselves,
 * while note_search_baseline and check_move compare how far they lie from the evaluated ones. The
 * baseline has to be noted before the first check_move, and both rely on the workspace's arrays in
 * between.
 */
#include "search/self_check.h"

#include <cstdio>
#include <cstdlib>

#include "model/evaluate.h"

namespace varno {

namespace {

// Being noreturn, it ends the check at once, so later comparisons can rely on the earlier ones
// having held.
[[noreturn]] void broken(const char* where, const char* what, int kept, int evaluated) {
    std::fprintf(stderr, "varno: search state after %s: %s (kept %d, evaluated %d)\n", where, what, kept, evaluated);
    std::abort();
}

// An infeasible solution's cost includes one overload_penalty. Taking it off lets costs be
// compared even when the two feasible flags differ.
int without_penalty(int cost, int feasible) { return feasible != 0 ? cost : cost - overload_penalty; }

// Runs before anything is derived from the routes. A customer stored twice fails too, since the
// index names one place for each.
void check_index(const Solution& s, const Problem& problem, const char* where) {
    const int n = problem.customers_num;
    for (int r = 0; r < problem.vehicles_num; ++r)
        for (int p = 0; p < s.route_len[r]; ++p) {
            const int c = s.routes(r, p);
            // Node 0 is the depot, so customers run from 1 to n - 1. The range is tested before c
            // is used as a subscript.
            if (c < 1 || c >= n) broken(where, "a stored node that is no customer", c, r);
            // The report folds route and position into one number, route * n + position: with n =
            // 50, route 3 and position 7 print as 157.
            if (s.index.customer_route[c] != r || s.index.customer_position[c] != p)
                broken(where, "position index", s.index.customer_route[c] * n + s.index.customer_position[c],
                       r * n + p);
        }
}

// The kept values less the evaluated ones, field by field.
struct Offsets {
    int cost = 0;
    int cars = 0;
    int car_room = 0;
};

// The two arrays serve twice: derive_fields fills them with evaluated residuals, then each is
// overwritten by kept minus evaluated. A kept 8 against an evaluated 10 leaves -2.
Offsets offsets(const Solution& s, const Problem& problem, int cost, int* route_offset, int* shared_offset) {
    const DerivedFields d = derive_fields(s, problem, problem.vehicles_num, route_offset, shared_offset);
    for (int r = 0; r < problem.vehicles_num; ++r) route_offset[r] = s.route_residual[r] - route_offset[r];
    for (int k = 0; k < problem.shared->route_count; ++k) shared_offset[k] = s.shared_residual[k] - shared_offset[k];
    return {without_penalty(cost, s.feasible) - without_penalty(d.cost, d.feasible),
            s.Transfer_Car_Number - d.Transfer_Car_Number, s.transfer_residual - d.transfer_residual};
}

}  // namespace

// The audit arrays are scratch space, overwritten by each check.
void check_search_state(const Solution& s, const Problem& problem, SearchWorkspace& ws, int cost, const char* where) {
    check_index(s, problem, where);
    int* const route_residual = ws.audit_route_residual.data();
    int* const shared_residual = ws.audit_shared_residual.data();
    const DerivedFields d = derive_fields(s, problem, problem.vehicles_num, route_residual, shared_residual);
    if (without_penalty(cost, s.feasible) != without_penalty(d.cost, d.feasible))
        broken(where, "cost without the overload penalty", without_penalty(cost, s.feasible),
               without_penalty(d.cost, d.feasible));
    // Tested one way only: a solution still marked infeasible after its overload has gone is
    // allowed.
    if (s.feasible != 0 && d.feasible == 0) broken(where, "feasible while overloaded", s.feasible, d.feasible);
    if (s.Transfer_Car_Number != d.Transfer_Car_Number)
        broken(where, "transfer cars", s.Transfer_Car_Number, d.Transfer_Car_Number);
    if (s.transfer_residual != d.transfer_residual)
        broken(where, "free capacity of the transfer cars", s.transfer_residual, d.transfer_residual);
    for (int k = 0; k < problem.shared->route_count; ++k)
        if (s.shared_residual[k] != shared_residual[k])
            broken(where, "residual of a shared route", s.shared_residual[k], shared_residual[k]);
    // One-sided as well: a kept 3 against an evaluated 5 passes, a kept 6 aborts.
    for (int r = 0; r < problem.vehicles_num; ++r)
        if (s.route_residual[r] > route_residual[r])
            broken(where, "a route showing more residual than it has", s.route_residual[r], route_residual[r]);
}

// Writes to the baseline arrays, which the checks leave alone, so one baseline serves every
// check_move until the next note.
void note_search_baseline(const Solution& s, const Problem& problem, SearchWorkspace& ws, int cost) {
    const Offsets o = offsets(s, problem, cost, ws.baseline_route_offset.data(), ws.baseline_shared_offset.data());
    ws.baseline_cost_offset = o.cost;
    ws.baseline_car_offset = o.cars;
    ws.baseline_car_room_offset = o.car_room;
}

// If the kept cost was 104 and the evaluated one 100 at the start, the offset is 4. After a move
// that gains 10 they have to be 94 and 90. In these reports "kept" is the offset now and
// "evaluated" the one noted.
void check_move(const Solution& s, const Problem& problem, SearchWorkspace& ws, int cost, const char* where) {
    check_index(s, problem, where);
    int* const route_offset = ws.audit_route_residual.data();
    int* const shared_offset = ws.audit_shared_residual.data();
    const Offsets o = offsets(s, problem, cost, route_offset, shared_offset);
    if (o.cost != ws.baseline_cost_offset)
        broken(where, "change of the cost without the overload penalty", o.cost, ws.baseline_cost_offset);
    if (o.cars != ws.baseline_car_offset) broken(where, "change of the transfer cars", o.cars, ws.baseline_car_offset);
    if (o.car_room != ws.baseline_car_room_offset)
        broken(where, "change of the transfer cars' free capacity", o.car_room, ws.baseline_car_room_offset);
    for (int k = 0; k < problem.shared->route_count; ++k)
        if (shared_offset[k] != ws.baseline_shared_offset[k])
            broken(where, "change of a shared route's residual", shared_offset[k], ws.baseline_shared_offset[k]);
    // Exact in both directions, unlike the route test in check_search_state.
    for (int r = 0; r < problem.vehicles_num; ++r)
        if (route_offset[r] != ws.baseline_route_offset[r])
            broken(where, "change of a route's residual", route_offset[r], ws.baseline_route_offset[r]);
}

// change is the new cost less the current one, so a skipped move from 100 to 95 is reported as -5.
void report_wrong_skip(const char* where, int customer, int change) {
    std::fprintf(stderr, "varno: %s passed over customer %d, which changes the cost by %d\n", where, customer, change);
    std::abort();
}

}  // namespace varno
