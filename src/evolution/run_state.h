#pragma once

#include <cstdint>

#include "common/byte_io.h"
#include "evolution/generation.h"
#include "model/problem.h"
#include "model/solution_io.h"

namespace varno {

// Where a run stands between two generations: with its current generation,
// everything the rest of the run depends on. A run resumed from it makes the
// draws and decisions, and writes the bytes, of a run that never stopped.
struct RunState {
    int level = 0;  // temperature levels completed
    int step = 0;   // generation steps made in the level under way (less than maxIterations)
    double temperature = 0.0;
    int stall = 0;       // levels in a row without improvement so far
    int level_best = 0;  // lowest best cost at the end of a level so far
    int total_generation = 1;
    int generations = 1;  // made so far, the initial one included
    std::uint32_t rng_state = 0;
    int next_generation_number = 1;  // the run's own numbering, from 1
    long elapsed_ms = 0;             // the run's time so far, over every session
};

// A run to resume: its state and the generation it had then, whose records
// belong to the run's pool.
struct RunResume {
    RunState state;
    Generation current;
};

// The state and the whole generation, each record as save_solution writes
// it. A debug build rebuilds every record from what was written and aborts
// with the first field that differs from the record's own.
void save_run(ByteWriter& out, const RunState& state, const Generation& current, const Problem& problem);

// What save_run wrote (or a run of the first format, layout whole), its
// records made in pool. Throws CutShort or std::invalid_argument when the
// bytes do not describe a run of this shape (NP members); nothing is left in
// pool then.
RunResume load_run(ByteReader& in, SolutionPool& pool, int NP, const Problem& problem,
                   RecordLayout layout = RecordLayout::routes);

}  // namespace varno
