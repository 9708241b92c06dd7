#pragma once

#include <string>
#include <vector>

namespace varno::results {

// One run's block of a FIXED_solution.csv: its best solution and its totals.
struct SolutionRun {
    long line = 0;  // of its "filename:" line
    long long cost = 0;
    bool feasible = false;
    std::string seconds;  // the run's time in seconds, as written
    long long generations = 0;
};

// The runs of the file in order. Every run must carry its feasibility, its
// "Cost:" line and its totals line; a file cut short or edited throws
// InputError naming the line.
std::vector<SolutionRun> parse_solution_runs(const std::vector<std::string>& lines, const std::string& path);

std::vector<SolutionRun> read_solution_runs(const std::string& path);

}  // namespace varno::results
