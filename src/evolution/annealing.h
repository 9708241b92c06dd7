#pragma once

#include <cstdio>
#include <string>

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

// One run of the search. output is the run's output file (already open; DE
// writes the rest of it and closes it). Report and solution files are named
// after fixedfilename in the working directory.
RunResult DE(const Problem& problem, int technique, std::FILE* output, int stall_limit,
             const AnnealingParams& params, const std::string& fixedfilename, int run, RunContext& ctx);

}  // namespace varno
