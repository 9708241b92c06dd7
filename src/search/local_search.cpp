/*
 * Improves a solution in place by repeating a pass of several moves, with a repair of overloaded
 * routes while it is infeasible. A count of failed checks, carried from pass to pass, decides when
 * to end.
 */
#include "search/local_search.h"
#include "model/evaluate.h"
#include "search/repair.h"
#include "search/self_check.h"
#include "search/strong_drop.h"
#include "search/transfer_move.h"
#include "search/two_swap.h"

namespace varno {

void LS(Solution& s, const Problem& problem, Rng& rng, SearchWorkspace& ws) {
    int no_improvement = 0;
    int cost_to_beat = s.cost;
    for (;;) {
        if (ws.stop != nullptr && ws.stop->requested()) return;
        transfer_move(s, problem, rng);
        VARNO_CHECK_SEARCH_STATE(s, problem, ws, s.cost);
        two_swap(s, problem, s.route_count, ws);
        if (s.cost < cost_to_beat) {
            cost_to_beat = s.cost;
            no_improvement = 0;
        } else if (++no_improvement > 1) {
            // Reached when strong_drop_one_point failed in the pass before and this check fails
            // too.
            return;
        }

        strong_drop_one_point(s, problem, ws);
        if (s.cost < cost_to_beat) {
            cost_to_beat = s.cost;
            no_improvement = 0;
        } else {
            ++no_improvement;
        }

        if (s.feasible == 0) {
            // cost_to_beat keeps its value from before the repair, so the penalty a success takes
            // off can count as an improvement at the next check.
            repair_overload(s, problem, rng, ws.stop);
            VARNO_CHECK_SEARCH_STATE(s, problem, ws, s.cost);
            if (s.feasible == 1) {
                no_improvement = 0;
            } else {
                // The repair is stuck: put one random transfer customer back on
                // its vehicle's path to shake the solution, and let the full
                // evaluation bring every field the moves left stale up to date.
                std::vector<int>& untransfer = ws.untransfer;
                untransfer.clear();
                for (int c = 1; c < problem.customers_num; ++c)
                    if (s.Customer_Transfer[c] != 0) untransfer.push_back(c);
                // An empty list would make the remainder below a division by zero.
                if (!untransfer.empty())
                    s.Customer_Transfer[untransfer[rng.draw() % static_cast<int>(untransfer.size())]] = 0;
                evaluate(s, problem, problem.vehicles_num);
            }
        }
        // After a shake with the count already at 2, the solution is returned as evaluate left it,
        // without another pass.
        if (no_improvement >= 2) return;
    }
}

}  // namespace varno
