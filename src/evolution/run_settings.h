#pragma once

#include <string>

#include "evolution/technique.h"

namespace varno {

// The cooling schedule: the temperature a run starts at, the factor it is
// multiplied by at the end of every level, and the generation steps of a level.
struct AnnealingParams {
    double start_temperature = 1.0;
    double coolingRate = 0.95;
    int maxIterations = 110;
};

// Limits a run may be given on top of the stall rule; 0 is no limit. Either
// ends the run after a generation, wherever it falls in its temperature
// level, as the stall rule ends it: best and totals written.
struct RunBudget {
    // The run ends after the generation that brings its generations, the
    // initial one included, to this many (1: after the initial generation).
    int generations = 0;
    // The run ends after the first generation that ends with at least this
    // much run time, over every session; the clock is also asked before every
    // trial, and a generation that the time runs out in is given up, the run
    // ending with the one before, as a stopped run does. Fractions count to
    // the millisecond the clock counts in.
    double seconds = 0.0;

    // The time budget in the clock's milliseconds, a fraction of one
    // rounded up (0: none).
    long milliseconds() const;
};

// What one run is asked to do, as its header lines show it.
struct RunSettings {
    Technique technique = Technique::rand_1_bin;
    AnnealingParams annealing;
    // The run ends when the best cost has not improved for more than this
    // many levels in a row.
    int stall_limit = 100;
    RunBudget budget;
    std::string fixedfilename;  // the name the run's lines show
    int seed = 1;               // the run's seed, shown in its solution file
};

}  // namespace varno
