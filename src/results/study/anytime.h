#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/records/trace_file.h"
#include "results/study/steps.h"
#include "results/study/study.h"

namespace varno::results {

// v(t), the value a run holds at time t: the lowest feasible cost of its
// rows up to t, never above 1.1 R (so 1.1 R before its first feasible row);
// after its end row its last value holds.
double anytime_value(const std::vector<TraceRow>& rows, double reference, double t);

// The primal integral of one run over [0, horizon] against the reference
// value R: 100 x (integral of v(t) dt / (horizon x R) - 1), integrated
// exactly (v is constant between rows); rows after the horizon are left out.
// With a horizon of 0 it is the limit, 100 x (v(0) / R - 1).
double primal_integral(const std::vector<TraceRow>& rows, double reference, double horizon);

// The anytime part of a study: what the traced jobs of each instance are
// measured against, and each run's primal integral.
struct TracedJob {
    const FinishedJob* job = nullptr;
    std::vector<double> primal_integrals;  // runs 1 to 10, to the 1e-6 runs.csv prints
};

struct InstanceAnytime {
    std::string instance;
    // R: the lower of the best-known value and the lowest feasible cost a
    // traced run found; none when neither exists (or it is not positive).
    std::optional<double> reference;
    double horizon = 0;  // T: the campaign's -L, else the longest traced run
    bool horizon_is_limit = false;
    std::vector<TracedJob> jobs;  // the traced jobs, in the study's technique order; empty without R
};

struct Anytime {
    std::vector<InstanceAnytime> instances;  // every instance with a traced job, in the study's order
    std::vector<std::string> untraced;       // the keys of the finished jobs without a trace
    // The primal integrals of a job's runs; none when it is not in the part.
    const TracedJob* find(const FinishedJob& job) const;
};

Anytime anytime(const Study& study);

// The gap to R of v(t), percent.
inline double gap_percent(double value, double reference) { return 100.0 * (value - reference) / reference; }

// Over a job's runs, the quartiles and the median of the gap to R of v(t)
// at 0 and at every time before the horizon where a run's row stands.
struct GapQuartiles {
    Steps lower, median, upper;
};
GapQuartiles gap_quartiles(const FinishedJob& job, double reference, double horizon);

// The targets of the ECDF: a run reaches target x once v(t) <= (1 + x / 100) R.
inline constexpr double ecdf_targets[] = {0.5, 1, 2, 5};

// The share of a technique's (instance, run, target) triples reached by
// time t, over the given instances (those where every technique is in the
// anytime part), a target reached within the instance's horizon; a step
// from 0 at time 0 to each time one is reached.
Steps targets_reached(const Anytime& measured, int technique, const std::vector<std::string>& instances);

// A Dolan-More profile: means[i][j] the mean cost of technique j on
// instance i (every technique present, all positive); the share of
// instances where technique j's ratio to the lowest mean is at most tau,
// as a step function of tau from 1.
Steps performance_profile(const std::vector<std::vector<double>>& means, std::size_t technique);

}  // namespace varno::results
