#pragma once

#include <string>

#include "results/records/solution_source.h"

namespace CLI {
class App;
}

namespace varno::kit {

// Adds the -o FILE option every subcommand has; path stays empty without it.
void add_output_option(CLI::App& command, std::string& path);

// Adds SOLUTION, --summary and --line to command; exactly one of SOLUTION and
// --summary must be given (a wrong command line otherwise).
void add_solution_source(CLI::App& command, results::SolutionSource& source);

}  // namespace varno::kit
