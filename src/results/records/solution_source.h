#pragma once

#include <string>

#include "results/records/stated_solution.h"

namespace varno::results {

// Where a subcommand takes its solution from: a CVRPLIB solution file given
// as the positional SOLUTION, or a summary line (--summary FILE [--line N]).
struct SolutionSource {
    std::string solution_path;
    std::string summary_path;
    long line = 0;  // 0: the last line labelled with the shared-route file's name
};

// Reads the solution the options name. shared_path labels the summary line
// looked for when no --line is given, as varno derives it.
StatedSolution read_stated_solution(const SolutionSource& source, const std::string& shared_path);

}  // namespace varno::results
