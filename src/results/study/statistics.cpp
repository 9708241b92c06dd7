/*
 * Computes the rank tests, their p-values and the quantiles used to compare techniques. The tests
 * replace values by average_ranks and correct for ties through tie_sum; the two-sample and paired
 * tests use exact distributions for small samples, unless ties or zeros rule them out, and a
 * normal approximation otherwise. A test that cannot be run returns zeros with a reason in its
 * third member, and an empty reason marks a real result, so look at it before the p-value. Ties
 * are found by exact comparison, so values a rounding apart count as different.
 */
#include "results/study/statistics.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace varno::results {

namespace {

const boost::math::normal standard_normal;

// P(Z > z), also for the infinities a zero variance leads to.
double normal_sf(double z) {
    if (std::isinf(z)) return z > 0 ? 0.0 : 1.0;
    return boost::math::cdf(boost::math::complement(standard_normal, z));
}

// The sizes of the groups of tied values (only groups of two or more).
std::vector<double> tie_sizes(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::vector<double> sizes;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i]) ++j;
        if (j - i > 1) sizes.push_back(static_cast<double>(j - i));
        i = j;
    }
    return sizes;
}

// Each group of t equal values adds t^3 - t: {3, 5, 3, 3, 5} has groups of 3 and 2 and gives 24 +
// 6 = 30. The corrections below subtract it because ties shrink the spread of the ranks.
double tie_sum(const std::vector<double>& values) {
    double sum = 0;
    for (const double t : tie_sizes(values)) sum += t * (t * t - 1);
    return sum;
}

bool has_ties(const std::vector<double>& values) { return !tie_sizes(values).empty(); }

// P(U >= u) for the U of samples of m and n values without ties: the count
// of arrangements with U = j follows f(m, n, j) = f(m - 1, n, j - n) +
// f(m, n - 1, j), summed from the other tail as the distribution is
// symmetric.
double mann_whitney_exact_sf(int u, int m, int n) {
    // The upper tail from u has as many arrangements as the lower tail up to m * n - u, so the
    // table needs no more columns than that; a large u keeps it small.
    const int top = m * n - u;
    // counts[a][b][j] for a <= m, b <= n, j <= top, filled level by level.
    std::vector<std::vector<std::vector<double>>> counts(
        static_cast<std::size_t>(m + 1),
        std::vector<std::vector<double>>(static_cast<std::size_t>(n + 1),
                                         std::vector<double>(static_cast<std::size_t>(top + 1), 0.0)));
    for (int a = 0; a <= m; ++a) {
        for (int b = 0; b <= n; ++b) {
            auto& row = counts[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
            for (int j = 0; j <= top && j <= a * b; ++j) {
                if (j == 0) {
                    row[0] = 1;
                    continue;
                }
                double sum = 0;
                if (a > 0 && j - b >= 0)
                    sum += counts[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b)]
                                 [static_cast<std::size_t>(j - b)];
                if (b > 0)
                    sum += counts[static_cast<std::size_t>(a)][static_cast<std::size_t>(b - 1)]
                                 [static_cast<std::size_t>(j)];
                row[static_cast<std::size_t>(j)] = sum;
            }
        }
    }
    const auto& last = counts[static_cast<std::size_t>(m)][static_cast<std::size_t>(n)];
    double total = 0;
    for (int j = 0; j <= top; ++j) total += last[static_cast<std::size_t>(j)];
    double arrangements = 1;  // C(m + n, m)
    // Each step turns C(n + i - 1, i - 1) into C(n + i, i), so the division leaves no remainder.
    // For m = n = 2 and u = 4, one arrangement of 6 counts, which gives 1/6.
    for (int i = 1; i <= m; ++i) arrangements = arrangements * (n + i) / i;
    return total / arrangements;
}

// The probabilities of every rank sum of the positive differences among n
// pairs, built by halving as scipy builds them.
std::vector<double> signed_rank_distribution(int n) {
    std::vector<double> c(1, 1.0);
    for (int k = 1; k <= n; ++k) {
        std::vector<double> next(static_cast<std::size_t>(k * (k + 1) / 2 + 1), 0.0);
        const std::size_t m = c.size();
        for (std::size_t i = 0; i < m; ++i) next[i] = c[i] * 0.5;
        // next.size() - m equals k, so this half stands for rank k being positive and the half
        // above for it being negative. For n = 2 the sums 0 to 3 each get 0.25.
        for (std::size_t i = 0; i < m; ++i) next[next.size() - m + i] += c[i] * 0.5;
        c = std::move(next);
    }
    return c;
}

// P(Q <= q) for the studentized range of k standard normal means:
// k * integral of phi(z) * (Phi(z) - Phi(z - q))^(k - 1) dz.
double studentized_range_cdf(double q, int k) {
    const auto integrand = [q, k](double z) {
        // Above 0 the cdf nears 1 and a difference of two cdf values would lose digits, so the
        // upper tails are subtracted instead.
        const double inside = z > 0 ? normal_sf(z - q) - normal_sf(z)
                                    : boost::math::cdf(standard_normal, z) - boost::math::cdf(standard_normal, z - q);
        return boost::math::pdf(standard_normal, z) * std::pow(inside, k - 1);
    };
    // phi is below 1e-30 beyond 12 standard deviations: nothing is lost
    // outside, and the finite interval spares the mapping of an infinite one.
    return k * boost::math::quadrature::gauss_kronrod<double, 61>::integrate(integrand, -12.0, 12.0, 10, 1e-14);
}

}  // namespace

// sorted must be ascending and not empty, and q from 0 to 1. For ten values and q = 0.25 the
// position is 2.25, a quarter of the way from sorted[2] to sorted[3].
double quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// Tied values share a rank: {10, 20, 20, 30} gets 1, 2.5, 2.5, 4.
std::vector<double> average_ranks(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j < order.size() && values[order[j]] == values[order[i]]) ++j;
        // Ranks i + 1 .. j share their mean.
        const double shared = 0.5 * static_cast<double>(i + 1 + j);
        for (std::size_t t = i; t < j; ++t) ranks[order[t]] = shared;
        i = j;
    }
    return ranks;
}

TestResult mann_whitney_u(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.empty() || y.empty()) return {0, 0, "a sample without values"};
    std::vector<double> both = x;
    both.insert(both.end(), y.begin(), y.end());
    if (std::all_of(both.begin(), both.end(), [&](double v) { return v == both.front(); }))
        return {0, 0, "all values are equal"};
    const double n1 = static_cast<double>(x.size());
    const double n2 = static_cast<double>(y.size());
    const std::vector<double> ranks = average_ranks(both);
    const double r1 = std::accumulate(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(x.size()), 0.0);
    // Takes off the smallest rank sum x can have. For x = {1, 2} and y = {3, 4}, r1 = 3 gives u1 =
    // 0 and u = 4, and the exact tail 1/6 doubles to 1/3.
    const double u1 = r1 - n1 * (n1 + 1) / 2;
    const double u = std::max(u1, n1 * n2 - u1);
    double p = 0;
    // The exact count assumes distinct values, so one tie anywhere in the joined samples leads to
    // the normal approximation, as do two samples of more than 8 values.
    if ((x.size() <= 8 || y.size() <= 8) && !has_ties(both)) {
        p = mann_whitney_exact_sf(static_cast<int>(u), static_cast<int>(x.size()), static_cast<int>(y.size()));
    } else {
        const double n = n1 + n2;
        const double s = std::sqrt(n1 * n2 / 12 * ((n + 1) - tie_sum(ranks) / (n * (n - 1))));
        p = normal_sf((u - n1 * n2 / 2 - 0.5) / s);
    }
    return {u1, std::clamp(2 * p, 0.0, 1.0), ""};
}

TestResult wilcoxon_signed_rank(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> d;
    bool zero = false;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const double difference = x[i] - y[i];
        zero = zero || difference == 0;
        if (difference != 0) d.push_back(difference);
    }
    if (d.empty()) return {0, 0, x.empty() ? "no pairs" : "every difference is zero"};
    const bool exact = !zero && d.size() <= 50;
    std::vector<double> magnitudes(d.size());
    std::transform(d.begin(), d.end(), magnitudes.begin(), [](double v) { return std::fabs(v); });
    const std::vector<double> ranks = average_ranks(magnitudes);
    double r_plus = 0;
    double r_minus = 0;
    for (std::size_t i = 0; i < d.size(); ++i) (d[i] > 0 ? r_plus : r_minus) += ranks[i];
    const double t = std::min(r_plus, r_minus);
    const double count = static_cast<double>(d.size());
    if (exact) {
        const std::vector<double> pmf = signed_rank_distribution(static_cast<int>(d.size()));
        // scipy truncates a rank sum that ties made fractional.
        const std::size_t r = static_cast<std::size_t>(r_plus);
        // At the middle of the distribution both tails reach one half or more, so the doubled
        // value is 1.
        if (r == (pmf.size() - 1) / 2) return {t, 1.0, ""};
        // Both tails include r itself. Five pairs that all favour a positive difference, without
        // ties, give r = 15, an upper tail of 1/32 and a p-value of 0.0625.
        const double p_less = std::accumulate(pmf.begin(), pmf.begin() + static_cast<std::ptrdiff_t>(r) + 1, 0.0);
        const double p_greater = std::accumulate(pmf.begin() + static_cast<std::ptrdiff_t>(r), pmf.end(), 0.0);
        return {t, std::clamp(2 * std::min(p_less, p_greater), 0.0, 1.0), ""};
    }
    const double mean = count * (count + 1.) * 0.25;
    double variance = count * (count + 1.) * (2. * count + 1.);
    variance -= 0.5 * tie_sum(ranks);
    const double z = (t - mean) / std::sqrt(variance / 24);
    return {t, 2. * normal_sf(std::fabs(z)), ""};
}

TestResult friedman_chi_square(const std::vector<std::vector<double>>& blocks) {
    const std::size_t k = blocks.empty() ? 0 : blocks.front().size();
    if (k < 3) return {0, 0, "needs three techniques or more"};
    if (blocks.size() < 2) return {0, 0, "needs two instances or more"};
    const double n = static_cast<double>(blocks.size());
    const double kk = static_cast<double>(k);
    std::vector<double> rank_sums(k, 0.0);
    double ties = 0;
    for (const std::vector<double>& block : blocks) {
        const std::vector<double> ranks = average_ranks(block);
        for (std::size_t j = 0; j < k; ++j) rank_sums[j] += ranks[j];
        ties += tie_sum(ranks);
    }
    // Reaches 0 when each block is one single tie: with k = 3 a block then adds 24, which is 3 *
    // (9 - 1). The return below keeps that from dividing.
    const double c = 1 - ties / (kk * (kk * kk - 1) * n);
    if (c == 0) return {0, 0, "every technique has the same mean cost on every instance"};
    double ssbn = 0;
    for (const double sum : rank_sums) ssbn += sum * sum;
    // Two blocks that both rank three techniques 1, 2, 3 have the sums 2, 4, 6 and ssbn = 56, so
    // the value is 0.5 * 56 - 24 = 4.
    const double chi_square = (12.0 / (kk * n * (kk + 1)) * ssbn - 3 * n * (kk + 1)) / c;
    const boost::math::chi_squared distribution(kk - 1);
    return {chi_square, boost::math::cdf(boost::math::complement(distribution, chi_square)), ""};
}

std::vector<double> holm_adjusted(const std::vector<double>& p_values) {
    const std::size_t m = p_values.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return p_values[a] < p_values[b]; });
    std::vector<double> adjusted(m);
    double running = 0;
    for (std::size_t i = 0; i < m; ++i) {
        // The smallest p-value is multiplied by m, the next by m - 1, and the running maximum
        // keeps their order. {0.01, 0.04, 0.03} becomes {0.03, 0.06, 0.06}.
        running = std::max(running, std::min(1.0, static_cast<double>(m - i) * p_values[order[i]]));
        adjusted[order[i]] = running;
    }
    return adjusted;
}

double studentized_range_quantile(double alpha, int k) {
    // The root is searched between 1e-3 and 40, so f must change sign there: alpha has to lie
    // above the tail probability at 40 and below the one at 1e-3.
    const auto f = [alpha, k](double q) { return studentized_range_cdf(q, k) - (1 - alpha); };
    std::uintmax_t iterations = 200;
    const auto [low, high] =
        boost::math::tools::toms748_solve(f, 1e-3, 40.0, boost::math::tools::eps_tolerance<double>(50), iterations);
    return (low + high) / 2;
}

// n must be positive. For k = 3 and n = 8 the last factor is sqrt(12 / 48) = 0.5; four times the
// instances halve the difference.
double nemenyi_critical_difference(double alpha, int k, int n) {
    return studentized_range_quantile(alpha, k) / std::sqrt(2.0) * std::sqrt(k * (k + 1) / (6.0 * n));
}

}  // namespace varno::results
