/*
 * Turns the runs of a study into the figures of the report and into their JSON form. study_stats
 * groups finished jobs by instance, summarises each technique's costs and tests the techniques
 * pairwise. Its last step, compare, works on mean costs and uses only the instances that every
 * technique finished, so that all techniques are judged on the same ground. The per-technique
 * figures point back to jobs in the study, which must therefore outlive them. stats_json only
 * formats what was computed.
 */
#include "kit/report/study_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

namespace varno::kit {

namespace {

using json = nlohmann::ordered_json;

std::optional<double> number_in(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number must take up the whole text: 12x gives no value, not 12.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> gap(double value, const std::optional<double>& bks) {
    // A best-known value of 0 would be a division by zero, so no gap is defined for it.
    if (!bks || *bks == 0) return std::nullopt;
    // In percent of the best-known value: 105 against 100 gives 5, and a cost below it gives a
    // negative gap.
    return 100.0 * (value - *bks) / *bks;
}

// Needs at least one run, as the means divide by the count and the minimum is the first sorted
// cost; read_study accepts only jobs with the full number of runs.
TechniqueStats technique_stats(const FinishedJob& job, const std::optional<double>& bks) {
    TechniqueStats s;
    s.technique = job.job.technique;
    // Not owned: points into the finished list of the study.
    s.job = &job;
    double seconds = 0;
    for (const RunResult& run : job.runs) {
        s.costs.push_back(static_cast<double>(run.cost));
        seconds += std::strtod(run.seconds.c_str(), nullptr);
    }
    const double n = static_cast<double>(s.costs.size());
    double sum = 0;
    for (const double c : s.costs) sum += c;
    s.mean = sum / n;
    // The sample deviation divides by n - 1, so a single run leaves it unset.
    if (s.costs.size() > 1) {
        double squares = 0;
        for (const double c : s.costs) squares += (c - s.mean) * (c - s.mean);
        s.standard_deviation = std::sqrt(squares / (n - 1));
    }
    // A copy is sorted, so costs keeps the order of the runs.
    std::vector<double> sorted = s.costs;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t half = sorted.size() / 2;
    // For ten runs half is 5, and the median is the mean of the fifth and sixth sorted costs.
    s.median = sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    s.min = sorted.front();
    s.max = sorted.back();
    s.mean_seconds = seconds / n;
    s.gap_best_percent = gap(s.min, bks);
    s.gap_mean_percent = gap(s.mean, bks);
    return s;
}

std::vector<PairTest> mann_whitney_pairs(const std::vector<TechniqueStats>& techniques) {
    std::vector<PairTest> tests;
    // Each pair is tested once, in technique order: three techniques give three tests. These
    // p-values stay unadjusted, with holm_p_value unset.
    for (std::size_t a = 0; a < techniques.size(); ++a)
        for (std::size_t b = a + 1; b < techniques.size(); ++b)
            tests.push_back({techniques[a].technique, techniques[b].technique,
                             mann_whitney_u(techniques[a].costs, techniques[b].costs), std::nullopt});
    return tests;
}

Comparison compare(const std::vector<InstanceStats>& instances, const std::vector<int>& techniques, double alpha) {
    Comparison c;
    const std::size_t k = techniques.size();
    // means[i][j]: technique j on the i-th instance every technique finished.
    std::vector<std::vector<double>> means;
    // Kept in step with means: complete[i] is the instance of row i. The pointers refer to the
    // caller's vector, which does not change here.
    std::vector<const InstanceStats*> complete;
    for (const InstanceStats& instance : instances) {
        // A missing technique makes the list shorter than k. In a complete instance position j is
        // techniques[j], because study_stats adds them in that order; the loops below rely on it.
        if (instance.techniques.size() != k) continue;
        c.instances.push_back(instance.instance);
        complete.push_back(&instance);
        std::vector<double> row;
        for (const TechniqueStats& t : instance.techniques) row.push_back(t.mean);
        means.push_back(row);
    }
    const int n = static_cast<int>(means.size());
    for (std::size_t j = 0; j < k; ++j) c.techniques.push_back(TechniqueSummary{techniques[j], 0, 0, 0, {}, 0});
    int gaps = 0;
    for (std::size_t i = 0; i < means.size(); ++i) {
        // The lowest mean cost gets rank 1, so a lower mean rank is better.
        const std::vector<double> ranks = average_ranks(means[i]);
        const std::vector<int> winners = complete[i]->winners();
        for (std::size_t j = 0; j < k; ++j) {
            TechniqueSummary& s = c.techniques[j];
            const TechniqueStats& t = complete[i]->techniques[j];
            // Dividing each term by n gives the mean without a final step; with no complete
            // instance the loop never runs and the 0 stays.
            s.mean_rank += ranks[j] / n;
            // Every technique tied for the lowest mean gets a win, so the wins can add up to more
            // than n.
            s.wins += std::count(winners.begin(), winners.end(), s.technique) > 0 ? 1 : 0;
            s.best_known_reached += complete[i]->best_known && t.min <= *complete[i]->best_known ? 1 : 0;
            // The sum starts with the first gap found; without any it stays unset instead of
            // reading as 0.
            if (t.gap_mean_percent) s.mean_gap_percent = s.mean_gap_percent.value_or(0) + *t.gap_mean_percent;
            s.mean_seconds += t.mean_seconds / n;
        }
        // The same condition under which gap returns a value, so this counts the terms in every
        // technique's sum and is above 0 wherever a sum is set.
        gaps += complete[i]->best_known && *complete[i]->best_known != 0 ? 1 : 0;
    }
    for (TechniqueSummary& s : c.techniques)
        if (s.mean_gap_percent) *s.mean_gap_percent /= gaps;

    // Checked here ahead of friedman_chi_square so that the reason can say which instances count.
    if (k < 3)
        c.friedman.why_not = "needs three techniques or more";
    else if (n < 2)
        c.friedman.why_not = "needs two instances or more finished by every technique";
    else
        c.friedman = friedman_chi_square(means);
    if (k < 2)
        c.why_no_critical_difference = "needs two techniques or more";
    else if (n < 2)
        c.why_no_critical_difference = "needs two instances or more finished by every technique";
    else
        c.critical_difference = nemenyi_critical_difference(alpha, static_cast<int>(k), n);

    // Holds the p-values of the tests that were made and no others, so tests left out do not
    // enlarge Holm's factors.
    std::vector<double> made;
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = a + 1; b < k; ++b) {
            std::vector<double> x;
            std::vector<double> y;
            for (const std::vector<double>& row : means) {
                x.push_back(row[a]);
                y.push_back(row[b]);
            }
            PairTest test{techniques[a], techniques[b], wilcoxon_signed_rank(x, y), std::nullopt};
            // One pair would still yield a p-value, so the result is replaced, and this must come
            // before the p-value is collected.
            if (n < 2) test.result = {0, 0, "needs two instances or more finished by every technique"};
            if (test.result.made()) made.push_back(test.result.p_value);
            c.wilcoxon.push_back(test);
        }
    }
    const std::vector<double> adjusted = holm_adjusted(made);
    // Walks the adjusted values in the order they were collected, skipping the tests that were not
    // made.
    std::size_t next = 0;
    for (PairTest& test : c.wilcoxon)
        if (test.result.made()) test.holm_p_value = adjusted[next++];
    return c;
}

json optional_number(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// The caller names the key of the statistic. A test that was not made gets its reason and no
// figures, so a reader cannot take the default 0 for a p-value.
json test_json(const PairTest& test, const char* statistic) {
    json out = {{"techniques", {test.first, test.second}}};
    if (!test.result.made()) {
        out["not_made"] = test.result.why_not;
        return out;
    }
    out[statistic] = test.result.statistic;
    out["p_value"] = test.result.p_value;
    if (test.holm_p_value) out["p_value_holm"] = *test.holm_p_value;
    return out;
}

}  // namespace

// Techniques with the lowest mean cost, ties included: means 12, 10, 10 return the second and
// third. The empty check lets the first technique set the lowest value, and a strictly lower mean
// discards those gathered before.
std::vector<int> InstanceStats::winners() const {
    std::vector<int> out;
    double lowest = 0;
    for (const TechniqueStats& t : techniques)
        if (out.empty() || t.mean < lowest)
            lowest = t.mean, out.clear(), out.push_back(t.technique);
        else if (t.mean == lowest)
            out.push_back(t.technique);
    return out;
}

StudyStats study_stats(const Study& study, double alpha) {
    StudyStats stats;
    stats.alpha = alpha;
    for (const std::string& name : study.instances) {
        InstanceStats instance;
        instance.instance = name;
        // Going through the techniques on the outside fixes their order within every instance,
        // whatever the order of the finished jobs.
        for (const int technique : study.techniques)
            for (const FinishedJob& job : study.finished)
                if (job.job.name == name && job.job.technique == technique) {
                    instance.best_known = number_in(job.row.bks);
                    instance.techniques.push_back(technique_stats(job, instance.best_known));
                }
        // Keeps every listed instance non-empty, which lowest in the LaTeX table depends on; the
        // jobs left out still appear in the counts and the unfinished list.
        if (instance.techniques.empty()) continue;
        instance.mann_whitney = mann_whitney_pairs(instance.techniques);
        stats.instances.push_back(std::move(instance));
    }
    stats.comparison = compare(stats.instances, study.techniques, alpha);
    return stats;
}

std::string stats_json(const StudyStats& stats, const Study& study) {
    json instances = json::array();
    for (const InstanceStats& instance : stats.instances) {
        json techniques = json::array();
        for (const TechniqueStats& t : instance.techniques)
            techniques.push_back({{"technique", t.technique},
                                  {"runs", t.costs.size()},
                                  {"mean", t.mean},
                                  {"standard_deviation", optional_number(t.standard_deviation)},
                                  {"median", t.median},
                                  {"min", t.min},
                                  {"max", t.max},
                                  {"mean_seconds", t.mean_seconds},
                                  {"gap_best_percent", optional_number(t.gap_best_percent)},
                                  {"gap_mean_percent", optional_number(t.gap_mean_percent)}});
        json tests = json::array();
        for (const PairTest& test : instance.mann_whitney) tests.push_back(test_json(test, "u"));
        instances.push_back({{"instance", instance.instance},
                             {"best_known", optional_number(instance.best_known)},
                             {"techniques", techniques},
                             {"mann_whitney_u", tests}});
    }
    const Comparison& c = stats.comparison;
    // Mean rank and mean seconds are null without a complete instance, as their 0 would look like
    // a measured value.
    json summaries = json::array();
    for (const TechniqueSummary& s : c.techniques)
        summaries.push_back({{"technique", s.technique},
                             {"mean_rank", c.instances.empty() ? json(nullptr) : json(s.mean_rank)},
                             {"wins", s.wins},
                             {"best_known_reached", s.best_known_reached},
                             {"mean_gap_percent", optional_number(s.mean_gap_percent)},
                             {"mean_seconds", c.instances.empty() ? json(nullptr) : json(s.mean_seconds)}});
    json friedman = c.friedman.made() ? json{{"chi_square", c.friedman.statistic}, {"p_value", c.friedman.p_value}}
                                      : json{{"not_made", c.friedman.why_not}};
    // Either a plain number or an object with the reason, so a reader has to check the type.
    json critical =
        c.critical_difference ? json(*c.critical_difference) : json{{"not_made", c.why_no_critical_difference}};
    json wilcoxon = json::array();
    for (const PairTest& test : c.wilcoxon) wilcoxon.push_back(test_json(test, "statistic"));
    json unfinished = json::array();
    for (const UnfinishedJob& job : study.unfinished)
        unfinished.push_back({{"job", job.key}, {"state", state_text(job)}});
    const json out = {{"alpha", stats.alpha},
                      {"techniques", study.techniques},
                      {"jobs", study.jobs},
                      {"finished_jobs", study.finished.size()},
                      {"unfinished_jobs", unfinished},
                      {"instances", instances},
                      {"comparison",
                       {{"instances", c.instances},
                        {"techniques", summaries},
                        {"friedman", friedman},
                        {"nemenyi_critical_difference", critical},
                        {"wilcoxon_signed_rank", wilcoxon}}}};
    // The ordered type keeps keys as inserted, so equal input gives equal text. dump throws on a
    // string that is not valid UTF-8.
    return out.dump(2) + "\n";
}

}  // namespace varno::kit
