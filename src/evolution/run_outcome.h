#pragma once

#include <string>
#include <vector>

#include "model/solution.h"

namespace varno {

// A row of a run's trace: the run's best when it changed, and at the run's end.
struct TraceRow {
    int generation = 0;    // the run's generations so far, the initial one included
    double seconds = 0.0;  // the run's time then
    int cost = 0;
    bool feasible = false;
};

// One run's result as plain values, for a caller that reads the runs rather
// than their files: what the run's console lines and files state of it.
struct RunOutcome {
    int seed = 0;
    int cost = 0;
    bool feasible = false;
    int transfer_cars = 0;
    // Every vehicle route as the solution block prints it: a transfer
    // customer keeps its place in the route that stores it.
    std::vector<std::vector<int>> routes;
    std::vector<int> transfer_customers;  // ascending
    double seconds = 0.0;                 // every_time_spend
    int generations = 0;                  // Total_generation
    // The run's block of the output file (its parameter line, one line per
    // temperature level, its totals), as the file holds it.
    std::string output_text;
    // Its initial generation's best, every improvement, and its end.
    std::vector<TraceRow> trace;
};

// The routes, transfer customers and scalars of a run's best.
void describe_best(const Solution& best, int customers_num, RunOutcome& outcome);

}  // namespace varno
