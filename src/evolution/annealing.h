#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "evolution/append_file.h"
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

// Elapsed wall time in whole milliseconds from an arbitrary fixed origin; only
// differences of two readings mean anything.
inline long clock_ms() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Seconds of a millisecond count as the run reports print them: the division
// is made in single precision (123456 ms reads 123.456001 s).
inline float seconds_of(long ms) { return static_cast<float>(ms) / 1000.0f; }

// The run's first generation: NP random constructions, each variant chosen by
// one draw, and the best as the first member or any cheaper feasible one.
Generation initial_generation(const Problem& problem, int NP, RunContext& ctx);

// One run of the search. output is the run's output file (already open; DE
// writes the rest of it and closes it). Report and solution files are named
// after fixedfilename in the working directory.
RunResult DE(const Problem& problem, int technique, AppendFile& output, int stall_limit,
             const AnnealingParams& params, const std::string& fixedfilename, int run, RunContext& ctx);

}  // namespace varno
