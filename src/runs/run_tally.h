#pragma once

#include <string>
#include <vector>

#include "checkpoint/checkpoint_file.h"
#include "model/problem.h"
#include "model/solution.h"

namespace varno {

// The results of the runs as the summary line condenses them: every run's
// best cost and time, and copies of the best and the worst run result.
class RunTally {
public:
    // runs: how many runs the line condenses (the program's run_count).
    explicit RunTally(const Problem& problem, int runs = run_count);
    RunTally(const RunTally&) = delete;
    RunTally& operator=(const RunTally&) = delete;

    // run counts from 1. result is the run's best; a copy is kept when it
    // is the lowest cost so far, or else the highest so far.
    void record(int run, const Solution& result, double seconds);

    // The summary line of the recorded runs, with its line end. Its means
    // are taken over the runs.
    std::string summary_line(const std::string& fixedfilename) const;

private:
    int customers_num_;
    // The keepers outlive the runs, so they live in a pool of their own.
    SolutionPool keepers_;
    Solution* best_of_runs_ = nullptr;
    Solution* worst_of_runs_ = nullptr;
    std::vector<int> every_time_cost_;
    std::vector<double> every_time_spend_;
};

}  // namespace varno
