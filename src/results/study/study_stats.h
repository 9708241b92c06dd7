#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/study/anytime.h"
#include "results/study/statistics.h"
#include "results/study/study.h"

namespace varno::results {

struct PairTest {
    int first = 0;  // techniques
    int second = 0;
    TestResult result;
    std::optional<double> holm_p_value;  // the Wilcoxon tests only
};

// Statistics on any per-run value (the cost, the primal integral, ...): the
// same figures and tests the report makes on the cost, for the values each
// job's runs have.
struct JobValues {
    std::string instance;
    int technique = 0;
    std::vector<double> values;  // of the runs, in order
};

struct ValueStats {
    int technique = 0;
    std::vector<double> values;
    double mean = 0;
    std::optional<double> standard_deviation;  // n - 1 in the denominator; none with one run
    double median = 0;
    double min = 0;
    double max = 0;
};

ValueStats value_stats(int technique, const std::vector<double>& values);

// What the runs of one job come to: the figures on their costs (the values)
// and what only a cost has.
struct TechniqueStats : ValueStats {
    const FinishedJob* job = nullptr;
    double mean_seconds = 0;
    std::optional<double> gap_best_percent;  // 100 x (min - bks) / bks; none without bks
    std::optional<double> gap_mean_percent;
    // To what varno-exact proved: the optimum, or else its lower bound; none without one.
    std::optional<double> gap_best_proved_percent;
    std::optional<double> gap_mean_proved_percent;
    std::optional<int> runs_at_optimum;  // runs whose cost is the proved optimum
};

struct InstanceStats {
    std::string instance;
    std::optional<double> best_known;
    std::optional<ProvedValue> proved;       // what varno-exact proved, from NAME.opt
    std::vector<TechniqueStats> techniques;  // the finished ones, in the campaign's order
    std::vector<PairTest> mann_whitney;      // every pair of them
    // The techniques of the lowest mean cost (all of them on a tie).
    std::vector<int> winners() const;
};

struct InstanceValues {
    std::string instance;
    std::vector<ValueStats> techniques;  // those with values, in the study's order
    std::vector<PairTest> mann_whitney;  // every pair of them
    // The techniques of the lowest mean (all of them on a tie).
    std::vector<int> lowest() const;
};

struct RankSummary {
    int technique = 0;
    double mean_rank = 0;  // on the per-instance means, 1 = lowest
    int wins = 0;          // instances where its mean is the lowest (ties count for each)
};

// A technique over the instances every technique has finished, ranked on
// its mean cost, with what only a cost has.
struct TechniqueSummary : RankSummary {
    int best_known_reached = 0;              // instances where its best is at or below the best-known value
    std::optional<double> mean_gap_percent;  // of the mean cost, over the instances with a best-known value
    double mean_seconds = 0;
};

// Over the instances where every technique has values: mean ranks,
// Friedman's test, Nemenyi's critical difference and the Wilcoxon tests on
// the per-instance means, Holm-adjusted.
template <class Summary>
struct Ranking {
    std::vector<std::string> instances;
    std::vector<Summary> techniques;
    TestResult friedman;
    std::optional<double> critical_difference;
    std::string why_no_critical_difference;
    std::vector<PairTest> wilcoxon;
};

using ValueComparison = Ranking<RankSummary>;
using Comparison = Ranking<TechniqueSummary>;  // on the per-instance mean costs

struct ValuesStats {
    std::vector<InstanceValues> instances;  // those with values, in the order of instances
    ValueComparison comparison;
};

// Why a test of the comparison was not made, in the words of what is
// compared (the report's: techniques on instances, by their mean cost).
struct ComparisonWords {
    std::string three_groups = "needs three techniques or more";
    std::string two_groups = "needs two techniques or more";
    std::string two_blocks = "needs two instances or more finished by every technique";
    std::string all_equal = "every technique has the same mean cost on every instance";
};

ValuesStats values_stats(const std::vector<std::string>& instances, const std::vector<int>& techniques,
                         const std::vector<JobValues>& jobs, double alpha, const ComparisonWords& words = {});

struct StudyStats {
    double alpha = 0.05;
    std::vector<InstanceStats> instances;  // those with a finished job, in the campaign's order
    Comparison comparison;
    // The anytime part: each traced run's primal integral against its
    // instance's R and T, and the statistics on them.
    Anytime anytime;
    ValuesStats primal_integral;
};

StudyStats study_stats(const Study& study, double alpha);

// stats.json: every figure above, tests that were not made with the reason
// in place of their numbers.
std::string stats_json(const StudyStats& stats, const Study& study);

}  // namespace varno::results
