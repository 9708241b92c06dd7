#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/clock.h"
#include "model/solution.h"

namespace varno {

// A row of a run's trace: the run's best when it changed, and at the run's end.
struct TraceRow {
    int generation = 0;    // the run's generations so far, the initial one included
    double seconds = 0.0;  // the run's time then
    int cost = 0;
    bool feasible = false;
};

// A level line of the run's output file as values: one at every temperature
// level's end, and one for the part of a level a budget cut.
struct LevelRow {
    int generation = 0;    // the run's generations at the line, the initial one included
    double seconds = 0.0;  // the line's time=, in seconds since the run began
    int cost = 0;          // the line's best_solution=
};

// The time= a level line writes for a run's time of ms: the millisecond
// count in single precision, to three decimals as printf rounds them (half to
// even; a float times 1000 is exact in a double).
inline double level_seconds_of(long ms) {
    return std::nearbyint(static_cast<double>(seconds_of(ms)) * 1000.0) / 1000.0;
}

// The whole record of one run as plain values, for a caller that reads the
// runs rather than their files: what the run's console lines and files state
// of it, taken from the run as it goes, never from its text.
struct RunOutcome {
    int seed = 0;
    // The best.
    int cost = 0;
    bool feasible = false;
    int transfer_cars = 0;
    // Every vehicle route as the solution block prints it: a transfer
    // customer keeps its place in the route that stores it.
    std::vector<std::vector<int>> routes;
    std::vector<int> transfer_customers;  // ascending
    // The totals.
    double seconds = 0.0;  // every_time_spend
    int generations = 0;   // Total_generation
    // Its level lines, in order: the last states the best.
    std::vector<LevelRow> levels;
    // Its initial generation's best, every improvement, and its end.
    std::vector<TraceRow> trace;
};

// The routes, transfer customers and scalars of a run's best.
void describe_best(const Solution& best, int customers_num, RunOutcome& outcome);

}  // namespace varno
