#pragma once

#include <string>

#include "checkpoint/checkpoint_file.h"
#include "model/problem.h"
#include "model/solution.h"

namespace varno {

// The results of the runs as the summary line condenses them: every run's
// best cost and time, and copies of the best and the worst run result.
class RunTally {
public:
    explicit RunTally(const Problem& problem);
    RunTally(const RunTally&) = delete;
    RunTally& operator=(const RunTally&) = delete;

    // run counts from 1. result is the run's best; a copy is kept when it
    // is the lowest cost so far, or else the highest so far.
    void record(int run, const Solution& result, double seconds);

    // The summary line of the recorded runs, with its line end.
    std::string summary_line(const std::string& fixedfilename) const;

private:
    int customers_num_;
    // The keepers outlive the runs, so they live in a pool of their own.
    SolutionPool keepers_;
    Solution* best_of_runs_ = nullptr;
    Solution* worst_of_runs_ = nullptr;
    int every_time_cost_[run_count] = {};
    double every_time_spend_[run_count] = {};
};

}  // namespace varno
