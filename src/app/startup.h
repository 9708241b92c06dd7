#pragma once

#include "common/output_file.h"
#include "input/problem_input.h"
#include "runs/run_config.h"

namespace varno {

// Everything between the parsed command line and the first run, in its fixed
// order: the base names, the summary file (opened, nothing written yet), the
// instance, the distance matrix, the price of a transfer car, the parameter
// block and the shared routes. Closes the instance file. Throws FatalError.
OutputFile prepare_run(RunConfig& config, InputFiles& files, ProblemInput& input, OutputFile& console);

}  // namespace varno
