#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varno::results {

// The tests a study report makes, each computed the way scipy.stats computes
// it with its defaults (scipy 1.10), so that a reviewer who loads runs.csv
// into scipy gets the same figures. Where the test cannot be made, why_not
// says so and the figures are left out.
struct TestResult {
    double statistic = 0;
    double p_value = 0;
    std::string why_not;  // empty when the test was made
    bool made() const { return why_not.empty(); }
};

// Ranks from 1, tied values sharing the mean of their ranks (rankdata's
// 'average').
std::vector<double> average_ranks(const std::vector<double>& values);

// The q-quantile (0..1) of sorted values by linear interpolation, as
// numpy's percentile.
double quantile(const std::vector<double>& sorted, double q);

// Two-sided Mann-Whitney U of x against y (mannwhitneyu): the statistic is
// U of x; the p-value is exact when either sample has at most 8 values and
// no value is tied, else from the normal approximation with tie and
// continuity correction. Not made with an empty sample or when every value
// of both is equal.
TestResult mann_whitney_u(const std::vector<double>& x, const std::vector<double>& y);

// Two-sided Wilcoxon signed-rank test on the pairs (wilcoxon): zero
// differences dropped, the statistic the smaller rank sum; exact up to 50
// pairs unless a difference is zero, else the normal approximation with tie
// correction and no continuity correction. Not made without pairs or when
// every difference is zero.
TestResult wilcoxon_signed_rank(const std::vector<double>& x, const std::vector<double>& y);

// Friedman's chi-square (friedmanchisquare) over blocks: blocks[i][j] is
// treatment j on block i, every block as long. Not made with fewer than three
// treatments or two blocks, or when every block is all ties.
TestResult friedman_chi_square(const std::vector<std::vector<double>>& blocks);

// Holm's step-down adjustment of p-values, in their order.
std::vector<double> holm_adjusted(const std::vector<double>& p_values);

// The upper alpha quantile of the studentized range of k means with infinite
// degrees of freedom (studentized_range.ppf(1 - alpha, k, inf)).
double studentized_range_quantile(double alpha, int k);

// Nemenyi's critical difference of mean ranks for k treatments on n blocks.
double nemenyi_critical_difference(double alpha, int k, int n);

}  // namespace varno::results
