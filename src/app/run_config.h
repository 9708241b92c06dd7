#pragma once

#include <cstdio>
#include <string>

#include "evolution/annealing.h"

namespace varno {

struct RunConfig {
    int technique = -1;  // 0..3 once valid
    std::string instance_path;
    std::string shared_path;
    bool has_shared_file = false;
    std::string filename;       // base name of the instance path
    std::string fixedfilename;  // base name of the shared-route path; names the output files
    int seed = 1;
    int stall_limit = 100;
    AnnealingParams annealing;
};

}  // namespace varno
