#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/append_file.h"
#include "common/clock.h"
#include "evolution/generation.h"

namespace varno {

struct AnnealingParams {
    double start_temperature = 1.0;
    double final_temperature = 0.01;  // read by nothing
    double coolingRate = 0.95;
    int maxIterations = 110;
};

struct RunResult {
    Generation last;           // the run's last generation, owned by the caller
    int total_generation = 0;  // generations made in the run, the initial one included
};

// The run's first generation: NP random constructions, each variant chosen by
// one draw, and the best as the first member or any cheaper feasible one.
Generation initial_generation(const Problem& problem, int NP, RunContext& ctx);

// One run of the search. output is the run's output file (already open; DE
// writes the rest of it and closes it). Report and solution files are named
// after fixedfilename in the working directory.
RunResult DE(const Problem& problem, int technique, AppendFile& output, int stall_limit, const AnnealingParams& params,
             const std::string& fixedfilename, int run, RunContext& ctx);

}  // namespace varno
