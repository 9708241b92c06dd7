#pragma once

#include <string>

#include "common/byte_io.h"
#include "model/problem.h"
#include "model/solution.h"

namespace varno {

// A record as the checkpoints keep it: what its routes and transfer flags
// are, nothing that an evaluation gives again.
//
// Which fields that leaves out, and why leaving them out changes no decision
// of a resumed run. Records are saved between two generations only, and
// every record of a generation (its members and its best) is a trial that
// new_generation evaluated after its local search, or a constructed record
// that construct evaluated; nothing touches a record between that evaluation
// and the next generation boundary but copies and the survives mark. So:
// - route_count is vehicles_num, as in every record of a run;
// - the route starts and the position index follow from the order;
// - route_residual, shared_residual, cost, feasible, Transfer_Car_Number and
//   transfer_residual are what evaluate gives. The moves do leave
//   route_residual, feasible and the penalty in cost stale (a transfer move
//   relieves its route without raising its residual), but only inside a
//   local search, which the evaluation of its trial always closes;
// - the end slots behind the routes are not kept: the operators that make a
//   trial only move them along, and two_swap, the first move of every local
//   search to look behind a route, writes the depot into each before reading
//   any. They come back as the depot;
// - survives is cleared between generations (load_run sets the one mark a
//   best outside the population carries).
// A debug build checks all of this at every save: check_rebuilt.
void save_solution(ByteWriter& out, const Solution& s);

// At least as many bytes as save_solution writes for s.
std::size_t saved_solution_size(const Solution& s);

// A record of pool's shape rebuilt from what save_solution wrote, its
// derived fields evaluated. Throws CutShort when the bytes end early and
// std::invalid_argument when they do not describe a record of this shape
// (route lengths or customers out of range, a customer twice).
Solution* load_solution(ByteReader& in, SolutionPool& pool, const Problem& problem);

// A record as checkpoints of the first format kept it, every byte of its
// buffer and its scalar fields. Throws as load_solution does.
Solution* load_whole_solution(ByteReader& in, SolutionPool& pool);

// How saved records are laid out: whole (every byte, as checkpoints of the
// first format kept them) or as save_solution writes them.
enum class RecordLayout { whole, routes };

// load_whole_solution or load_solution, as layout says.
Solution* load_record(ByteReader& in, SolutionPool& pool, const Problem& problem, RecordLayout layout);

// The first field in which a rebuilt record differs from the one it was
// saved from, as a name ("cost", "route_residual[3]"), or empty when none
// does. The end slots are not compared (see above).
std::string rebuilt_difference(const Solution& rebuilt, const Solution& saved);

}  // namespace varno
