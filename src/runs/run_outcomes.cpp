/*
 * Moves a finished run's results from its slot into the caller's outcome at index run - 1.
 */
#include "runs/run_outcomes.h"

#include <utility>

#include "model/problem.h"
#include "runs/run_slot.h"

namespace varno {

void RunOutcomes::record(RunSlot& slot) {
    if (outcomes_ == nullptr) return;
    RunOutcome& o = (*outcomes_)[static_cast<std::size_t>(slot.run - 1)];
    o.seed = slot.seed;
    // The slot's best must still be kept here, so recording comes before drop_best.
    describe_best(*slot.best, problem_.customers_num, o);
    o.seconds = slot.spend;
    o.generations = slot.total_generation;
    o.levels = std::move(slot.level_rows);
    o.trace = std::move(slot.trace_rows);
}

}  // namespace varno
