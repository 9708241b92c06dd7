/*
 * Measures how good the cost of a traced run is over time, relative to a reference value per
 * instance. anytime gathers an instance's traced jobs, settles the reference and the horizon from
 * all of them, and only then integrates the runs, since both numbers enter the integral. The
 * remaining functions build step curves whose x values rise strictly. Rows must be in time order,
 * because the loops stop at the first row past their limit; parse_trace_file refuses a run whose
 * time goes back.
 */
#include "results/study/anytime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "results/study/statistics.h"

namespace varno::results {

namespace {

// The value as runs.csv prints it, so that its statistics are those a
// reader computes from the file: two runs a rounding apart tie there too.
double as_printed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return std::strtod(text, nullptr);
}

}  // namespace

// With a reference of 1000 the value starts at 1100: a feasible 1200 at 1 s changes nothing, and a
// feasible 1050 at 3 s brings it to 1050 from t = 3 on, that instant included.
double anytime_value(const std::vector<TraceRow>& rows, double reference, double t) {
    double value = 1.1 * reference;
    for (const TraceRow& row : rows) {
        if (row.seconds > t) break;
        if (row.feasible) value = std::min(value, static_cast<double>(row.cost));
    }
    return value;
}

// Sums value times duration between rows. With a reference of 100, a horizon of 10 and feasible
// costs 105 at 2 s and 100 at 6 s, the area is 110 x 2 + 105 x 4 + 100 x 4 = 1040, and 1040 / 1000
// gives 4 percent.
double primal_integral(const std::vector<TraceRow>& rows, double reference, double horizon) {
    if (horizon <= 0) return 100.0 * (anytime_value(rows, reference, 0) / reference - 1.0);
    double value = 1.1 * reference;
    double from = 0;
    double area = 0;
    for (const TraceRow& row : rows) {
        if (row.seconds >= horizon) break;
        area += value * (row.seconds - from);
        from = row.seconds;
        if (row.feasible) value = std::min(value, static_cast<double>(row.cost));
    }
    area += value * (horizon - from);
    return 100.0 * (area / (horizon * reference) - 1.0);
}

// Matches by address, not by key: job must be the very object in the study's finished list that
// anytime saw, and a copy finds nothing. That list must stay in place while the Anytime is in use.
const TracedJob* Anytime::find(const FinishedJob& job) const {
    for (const InstanceAnytime& instance : instances)
        for (const TracedJob& traced : instance.jobs)
            if (traced.job == &job) return &traced;
    return nullptr;
}

Anytime anytime(const Study& study) {
    Anytime out;
    for (const FinishedJob& job : study.finished)
        if (!job.traced()) out.untraced.push_back(job.job.key());
    for (const std::string& name : study.instances) {
        InstanceAnytime instance;
        instance.instance = name;
        std::vector<const FinishedJob*> traced;
        for (const int technique : study.techniques)
            for (const FinishedJob& job : study.finished)
                if (job.job.name == name && job.job.technique == technique && job.traced()) traced.push_back(&job);
        if (traced.empty()) continue;
        std::optional<double> reference = best_known_of(traced.front()->row);
        double longest = 0;
        for (const FinishedJob* job : traced)
            for (const RunTrace& run : job->traces) {
                longest = std::max(longest, run.end_seconds());
                // Infeasible costs are left out: they can lie below what a feasible solution costs
                // and would make the reference too low.
                for (const TraceRow& row : run.rows)
                    if (row.feasible) reference = std::min(reference.value_or(row.cost), static_cast<double>(row.cost));
            }
        // A proved optimum is the reference itself: no run can go below it.
        if (const auto proved = study.proved.find(name); proved != study.proved.end() && proved->second.optimal)
            reference = proved->second.bound;
        instance.horizon_is_limit = study.time_limit > 0;
        instance.horizon = instance.horizon_is_limit ? static_cast<double>(study.time_limit) : longest;
        // Without a positive reference the instance is still listed, but with no jobs, so find
        // returns null for them.
        if (reference && *reference > 0) {
            instance.reference = reference;
            for (const FinishedJob* job : traced) {
                TracedJob measured{job, {}};
                for (const RunTrace& run : job->traces)
                    measured.primal_integrals.push_back(
                        as_printed(primal_integral(run.rows, *reference, instance.horizon)));
                instance.jobs.push_back(std::move(measured));
            }
        }
        out.instances.push_back(std::move(instance));
    }
    return out;
}

}  // namespace varno::results

namespace varno::results {

GapQuartiles gap_quartiles(const FinishedJob& job, double reference, double horizon) {
    // The value can change only at a row, so these times are enough to draw the curves exactly; 0
    // is added for the starting point.
    std::vector<double> times = {0};
    for (const RunTrace& run : job.traces)
        for (const TraceRow& row : run.rows)
            if (row.seconds < horizon) times.push_back(row.seconds);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    GapQuartiles out;
    std::vector<double> gaps;
    for (const double t : times) {
        gaps.clear();
        for (const RunTrace& run : job.traces)
            gaps.push_back(gap_percent(anytime_value(run.rows, reference, t), reference));
        std::sort(gaps.begin(), gaps.end());
        const double lower = quantile(gaps, 0.25), median = quantile(gaps, 0.5), upper = quantile(gaps, 0.75);
        // A time where none of the three moves adds no step.
        if (!out.median.x.empty() && out.lower.value.back() == lower && out.median.value.back() == median &&
            out.upper.value.back() == upper)
            continue;
        for (auto [steps, value] :
             {std::pair{&out.lower, lower}, std::pair{&out.median, median}, std::pair{&out.upper, upper}}) {
            steps->x.push_back(t);
            steps->value.push_back(value);
        }
    }
    return out;
}

Steps targets_reached(const Anytime& measured, int technique, const std::vector<std::string>& instances) {
    std::vector<double> reached;
    std::size_t triples = 0;
    for (const InstanceAnytime& instance : measured.instances) {
        if (std::find(instances.begin(), instances.end(), instance.instance) == instances.end()) continue;
        for (const TracedJob& job : instance.jobs) {
            if (job.job->job.technique != technique) continue;
            for (const RunTrace& run : job.job->traces)
                for (const double target : ecdf_targets) {
                    // Counted before the search, so a target that is not reached still weighs in:
                    // with one run and 3 of its 4 targets reached, the curve ends at 0.75.
                    ++triples;
                    // The reference is set here, because anytime adds jobs only to instances that
                    // have one.
                    const double bound = (1 + target / 100) * *instance.reference;
                    for (const TraceRow& row : run.rows) {
                        if (row.seconds > instance.horizon) break;
                        if (row.feasible && static_cast<double>(row.cost) <= bound) {
                            reached.push_back(row.seconds);
                            break;
                        }
                    }
                }
        }
    }
    std::sort(reached.begin(), reached.end());
    Steps steps;
    steps.x.push_back(0);
    steps.value.push_back(0);
    for (std::size_t k = 0; k < reached.size(); ++k) {
        const double share = static_cast<double>(k + 1) / static_cast<double>(triples);
        // Equal times share one step holding the last, highest share; a target reached at time 0
        // overwrites the starting 0 the same way.
        if (steps.x.back() == reached[k])
            steps.value.back() = share;
        else
            steps.x.push_back(reached[k]), steps.value.push_back(share);
    }
    return steps;
}

// Rows {100, 110} and {100, 100} give technique 1 the ratios 1.1 and 1, hence a share of 0.5 at 1
// and of 1 at 1.1.
Steps performance_profile(const std::vector<std::vector<double>>& means, std::size_t technique) {
    std::vector<double> ratios;
    for (const std::vector<double>& row : means)
        ratios.push_back(row[technique] / *std::min_element(row.begin(), row.end()));
    std::sort(ratios.begin(), ratios.end());
    Steps steps;
    steps.x.push_back(1);
    steps.value.push_back(0);
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const double share = static_cast<double>(k + 1) / static_cast<double>(ratios.size());
        if (steps.x.back() == ratios[k])
            steps.value.back() = share;
        else
            steps.x.push_back(ratios[k]), steps.value.push_back(share);
    }
    return steps;
}

}  // namespace varno::results
