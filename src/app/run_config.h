#pragma once

#include <optional>
#include <string>

#include "common/input_file.h"
#include "evolution/run_report.h"
#include "evolution/technique.h"

namespace varno {

// The settings of one invocation, filled from the command line or the
// dialogue and read-only once the runs start.
struct RunConfig {
    std::optional<Technique> technique;  // none until -c or the dialogue names one
    std::string instance_path;
    std::string shared_path;
    bool has_shared_file = false;
    std::string filename;       // base name of the instance path
    std::string fixedfilename;  // base name of the shared-route path; names the output files
    int seed = 1;
    int stall_limit = 100;
    int parallel_runs = 0;  // -j: runs side by side at most; 0 until given
    AnnealingParams annealing;
};

// The input files, opened while the options are read, so that a file that
// cannot be opened stops the program before later options are looked at.
struct InputFiles {
    InputFile instance;
    InputFile shared;
};

}  // namespace varno
