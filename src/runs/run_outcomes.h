#pragma once

#include <vector>

#include "evolution/run_outcome.h"

namespace varno {

struct Problem;
struct RunSlot;

// Fills the caller's outcomes, one per seed, as each run is written out;
// without outcomes asked for, does nothing. Every field of an outcome is
// filled here, from the slot of a finished run.
class RunOutcomes {
public:
    RunOutcomes(std::vector<RunOutcome>* outcomes, const Problem& problem) : outcomes_(outcomes), problem_(problem) {}

    // The run's trace rows are moved into its outcome.
    void record(RunSlot& slot);

private:
    std::vector<RunOutcome>* outcomes_;
    const Problem& problem_;
};

}  // namespace varno
