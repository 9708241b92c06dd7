#pragma once

#include <string>
#include <vector>

#include "evolution/run_outcome.h"

namespace varno::results {

// One run's block of a FIXED_output_file.csv.
struct RunLog {
    long line = 0;           // of its "filename:" line
    std::string name;        // as the "filename:" line gives it, "(SA)" left out
    std::string parameters;  // its parameter line, as written
    // The best cost at the end of each temperature level; a run that a budget
    // ended inside a level ends with one more, for that part of a level (its
    // line reads as a level's): the last of a complete run is its best.
    std::vector<long long> best_costs;
    // The time= of each of those lines, in seconds since the run began; NaN
    // where a line has none.
    std::vector<double> level_seconds;
    bool complete = false;  // it has its totals line
    // maxIterations= of its parameter line and Total_generation of its
    // totals line; -1 where the run has no such line.
    int iterations = -1;
    int total_generation = -1;
};

// The run's level lines as a run's own record holds them. The file counts
// no generations per level: a level's end comes after the initial
// generation and maxIterations per level, the run's total when a budget cut
// it short (0 for each line of a run without its parameter line).
std::vector<LevelRow> record_levels(const RunLog& run);

// The runs of one invocation, in order.
struct InvocationLog {
    std::vector<RunLog> runs;
};

// How runs are grouped into invocations, which the file does not mark: a
// group closes after its tenth run and after a run without a totals line (an
// invocation stopped by an error or an interruption), and a run whose name or
// parameter line differs from its group's first run starts a new group (a run
// cut off before its parameter line differs from none).
inline constexpr const char* grouping_rule =
    "Invocations are not marked in the file: runs are grouped ten at a time; a run without its totals line\n"
    "(an invocation stopped early) closes its group, and a run whose name or parameter line differs from its\n"
    "group's first run starts a new one.";

// Parses the file's lines (path only names it in messages). Throws
// InputError naming the line of anything it cannot read.
std::vector<InvocationLog> parse_convergence_log(const std::vector<std::string>& lines, const std::string& path);

std::vector<InvocationLog> read_convergence_log(const std::string& path);

}  // namespace varno::results
