#pragma once

#include "model/problem.h"
#include "model/solution.h"
#include "search/workspace.h"

namespace varno {

// Debug checks of what the local search keeps incrementally, against a full
// evaluation. Two kinds:
//
// check_search_state: the state the local search driver works on, whose
// fields were right when it began, may differ from an evaluation only where
// a transfer move leaves them stale by design: it relieves its route without
// raising the route's residual or clearing the overload penalty, so a route
// may show less residual than it has and an overloaded solution's penalty may
// outlive its overload. Checked: every stored customer where the position
// index says; cost, less the penalty it carries, equal to the evaluated cost
// less its own; the transfer cars, their free capacity and every shared
// residual exactly; no route showing more residual than it has; feasible
// never claimed for an overloaded solution.
//
// note_search_baseline / check_move: a move that keeps its fields exactly
// must change them by exactly what an evaluation says, whatever state it was
// handed: the distance of each kept field from its evaluated value is noted
// when the move starts and must be the same after every change it makes.
//
// cost is the cost the caller holds for s (a move may keep it apart from
// s.cost until it ends). On a mismatch, the check names the fault and where
// on standard error and aborts.
void check_search_state(const Solution& s, const Problem& problem, SearchWorkspace& ws, int cost, const char* where);
void note_search_baseline(const Solution& s, const Problem& problem, SearchWorkspace& ws, int cost);
void check_move(const Solution& s, const Problem& problem, SearchWorkspace& ws, int cost, const char* where);

// A scan passed over a partner or a destination (customer) that would have
// lowered the cost by -change: the bound that excluded it is wrong. Debug
// builds cost everything they pass over and call this on the first such one;
// it names it on standard error and aborts.
[[noreturn]] void report_wrong_skip(const char* where, int customer, int change);

}  // namespace varno

// Debug builds run the checks; release builds pay nothing for them.
#ifdef NDEBUG
#define VARNO_CHECK_SEARCH_STATE(s, problem, ws, cost) static_cast<void>(0)
#define VARNO_NOTE_SEARCH_BASELINE(s, problem, ws, cost) static_cast<void>(0)
#define VARNO_CHECK_MOVE(s, problem, ws, cost) static_cast<void>(0)
#else
#define VARNO_CHECK_SEARCH_STATE(s, problem, ws, cost) \
    ::varno::check_search_state((s), (problem), (ws), (cost), __func__)
#define VARNO_NOTE_SEARCH_BASELINE(s, problem, ws, cost) ::varno::note_search_baseline((s), (problem), (ws), (cost))
#define VARNO_CHECK_MOVE(s, problem, ws, cost) ::varno::check_move((s), (problem), (ws), (cost), __func__)
#endif
