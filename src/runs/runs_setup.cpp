/*
 * Gives the default seeds 1 to run_count, so run k draws from seed k.
 */
#include "runs/runs_setup.h"

#include "checkpoint/checkpoint_file.h"

namespace varno {

std::vector<int> RunsSetup::default_seeds() {
    std::vector<int> seeds;
    for (int run = 1; run <= run_count; ++run) seeds.push_back(run);
    return seeds;
}

}  // namespace varno
