#pragma once

#include "common/output_file.h"
#include "input/instance.h"
#include "runs/run_config.h"

namespace varno {

// Everything between the parsed command line and the first run, in its fixed
// order: the base names, the summary file (opened, nothing written yet), the
// instance, the distance matrix, the price of a transfer car and the
// parameter block. Closes the instance file. Throws FatalError.
OutputFile prepare_run(RunConfig& config, InputFiles& files, Instance& instance, OutputFile& console);

}  // namespace varno
