#pragma once

#include "common/byte_io.h"
#include "model/solution.h"

namespace varno {

// A record as it stands, every byte of it, so that a run resumed from saved
// records makes the decisions the original records would have made: also
// what lies in the end slots and the stale fields that no decision should
// read, in case one does.
void save_solution(ByteWriter& out, const Solution& s);

// A record of pool's shape filled with what save_solution wrote. Throws
// CutShort when the bytes end early and std::invalid_argument when they do
// not describe a record of this shape (route starts or lengths out of place,
// customers out of range).
Solution* load_solution(ByteReader& in, SolutionPool& pool);

}  // namespace varno
