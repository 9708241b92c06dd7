#pragma once

#include <string>

#include "results/study/anytime.h"
#include "results/study/study.h"

namespace varno::results {

// The columns of runs.csv, in order.
inline constexpr const char* runs_header = "instance,technique,run,cost,seconds,generations,feasible,primal_integral";

// One row per run of every finished job, in job order, runs 1 to 10: the
// run's best cost, its time and generation count as varno wrote them, and
// its primal integral (%.6f; empty for a job outside the anytime part).
std::string runs_csv(const Study& study, const Anytime& measured);
std::string runs_csv(const Study& study);

}  // namespace varno::results
