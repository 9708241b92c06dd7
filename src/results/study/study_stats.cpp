/*
 * Turns the checked runs of a study into the statistics of a report, and those into JSON text.
 * study_stats summarises each finished job, tests the techniques pairwise within an instance, then
 * ranks them across the instances where each technique has a result. The same ranking is made a
 * second time on the jobs' primal integrals, through values_stats, which works on plain values
 * rather than costs. Both paths meet in the helper templates, which need only a technique number,
 * its values and their mean. The statistics hold pointers to the study's finished jobs, so the
 * study must stay in place while they are used. stats_json only formats: a figure that could not
 * be computed comes out as null or with its reason.
 */
#include "results/study/study_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

namespace varno::results {

namespace {

using json = nlohmann::ordered_json;

// The distance of value from the reference in percent of the reference: 105 against 100 gives 5,
// and 95 gives -5. Without a reference, or with one of 0, which would be divided by, there is no
// gap.
std::optional<double> gap(double value, const std::optional<double>& bks) {
    if (!bks || *bks == 0) return std::nullopt;
    return 100.0 * (value - *bks) / *bks;
}

// Needs a job with at least one run, as value_stats and the mean of the seconds both divide by the
// number of runs; read_study lets through only jobs with runs_per_job of them. The result keeps
// the address of job, not a copy.
TechniqueStats technique_stats(const FinishedJob& job, const std::optional<double>& bks) {
    std::vector<double> costs;
    double seconds = 0;
    for (const SolutionRun& run : job.runs) {
        costs.push_back(static_cast<double>(run.cost));
        // The run's time is kept as text and becomes a number only here; strtod gives 0 for text
        // that does not start with a number.
        seconds += std::strtod(run.seconds.c_str(), nullptr);
    }
    TechniqueStats s;
    // Assigns only the base part, so the fields TechniqueStats adds keep their defaults until they
    // are set below or, for the proved ones, in study_stats.
    static_cast<ValueStats&>(s) = value_stats(job.job.technique, costs);
    s.job = &job;
    s.mean_seconds = seconds / static_cast<double>(costs.size());
    s.gap_best_percent = gap(s.min, bks);
    s.gap_mean_percent = gap(s.mean, bks);
    return s;
}

// Tests each unordered pair once, the earlier technique first: three techniques give (0,1), (0,2)
// and (1,2). The statistic is U of the first of the pair, so the order matters to a reader. These
// p-values are not adjusted, hence the empty Holm field.
template <typename Stats>
std::vector<PairTest> mann_whitney_pairs(const std::vector<Stats>& techniques) {
    std::vector<PairTest> tests;
    for (std::size_t a = 0; a < techniques.size(); ++a)
        for (std::size_t b = a + 1; b < techniques.size(); ++b)
            tests.push_back({techniques[a].technique, techniques[b].technique,
                             mann_whitney_u(techniques[a].values, techniques[b].values), std::nullopt});
    return tests;
}

// The techniques with the lowest mean, in one pass: a lower mean empties the list and starts it
// again, an equal one joins it. Means of 5, 3 and 3 leave the second and third technique. Equality
// is exact, with no tolerance; an empty input gives an empty list.
template <typename Stats>
std::vector<int> lowest_means(const std::vector<Stats>& techniques) {
    std::vector<int> out;
    double low = 0;
    for (const Stats& t : techniques)
        if (out.empty() || t.mean < low)
            low = t.mean, out.clear(), out.push_back(t.technique);
        else if (t.mean == low)
            out.push_back(t.technique);
    return out;
}

// means[i][j]: technique j on instance i, every technique present.
template <class Summary>
Ranking<Summary> compare_means(const std::vector<std::string>& names, const std::vector<std::vector<double>>& means,
                               const std::vector<int>& techniques, double alpha, const ComparisonWords& words) {
    // Column j of each row, techniques[j] and c.techniques[j] must speak of the same technique,
    // since they are matched by position alone. With no rows the summaries stay at their defaults
    // and the tests below say why they were not made.
    Ranking<Summary> c;
    c.instances = names;
    const std::size_t k = techniques.size();
    const int n = static_cast<int>(means.size());
    for (const int t : techniques) {
        Summary s;
        s.technique = t;
        c.techniques.push_back(s);
    }
    for (const std::vector<double>& row : means) {
        const std::vector<double> ranks = average_ranks(row);
        const double low = *std::min_element(row.begin(), row.end());
        for (std::size_t j = 0; j < k; ++j) {
            // Dividing each rank by n while adding gives the mean without a second pass, and n
            // cannot be 0 inside this loop. A row of 10, 10, 20 has ranks 1.5, 1.5 and 3.
            c.techniques[j].mean_rank += ranks[j] / n;
            // low is copied from this same row, so the exact comparison finds it again. Techniques
            // tied at the lowest mean each get a win, so the wins can add up to more than the
            // number of instances.
            c.techniques[j].wins += row[j] == low ? 1 : 0;
        }
    }
    // Friedman's test needs three treatments and two blocks. Testing that here first lets the
    // reason be given in the caller's words.
    if (k < 3) {
        c.friedman.why_not = words.three_groups;
    } else if (n < 2) {
        c.friedman.why_not = words.two_blocks;
    } else {
        c.friedman = friedman_chi_square(means);
        // With three groups and two blocks or more, only ties everywhere leave it unmade.
        if (!c.friedman.made()) c.friedman.why_not = words.all_equal;
    }
    // The critical difference needs only two techniques where Friedman's test needs three, so with
    // exactly two it can be given while Friedman's test is not made.
    if (k < 2)
        c.why_no_critical_difference = words.two_groups;
    else if (n < 2)
        c.why_no_critical_difference = words.two_blocks;
    else
        c.critical_difference = nemenyi_critical_difference(alpha, static_cast<int>(k), n);

    std::vector<double> made;
    // Pairs the two techniques instance by instance, so x[i] and y[i] are means on the same
    // instance, as the signed-rank test requires.
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = a + 1; b < k; ++b) {
            std::vector<double> x;
            std::vector<double> y;
            for (const std::vector<double>& row : means) {
                x.push_back(row[a]);
                y.push_back(row[b]);
            }
            PairTest test{techniques[a], techniques[b], wilcoxon_signed_rank(x, y), std::nullopt};
            // With fewer than two instances the result is replaced whatever the test returned, so
            // that no p-value rests on a single pair and the reason reads as it does for the other
            // tests.
            if (n < 2) test.result = {0, 0, words.two_blocks};
            if (test.result.made()) made.push_back(test.result.p_value);
            c.wilcoxon.push_back(test);
        }
    }
    // Only tests that were made count in the adjustment. The p-values were collected in the order
    // of c.wilcoxon, so walking that list again and skipping the same tests hands each its own. If
    // the second of three pairs was not made, 0.01 and 0.04 become 0.02 and 0.04 and go to the
    // first and third.
    const std::vector<double> adjusted = holm_adjusted(made);
    std::size_t next = 0;
    for (PairTest& test : c.wilcoxon)
        if (test.result.made()) test.holm_p_value = adjusted[next++];
    return c;
}

// Ranks the techniques by mean cost, then adds the figures that only costs have: best-known values
// reached, gaps and seconds.
Comparison compare(const std::vector<InstanceStats>& instances, const std::vector<int>& techniques, double alpha) {
    const std::size_t k = techniques.size();
    std::vector<std::string> names;
    std::vector<std::vector<double>> means;
    std::vector<const InstanceStats*> complete;
    for (const InstanceStats& instance : instances) {
        // A ranking needs a value for each technique in each row, so an instance with a job still
        // to finish is left out here, though it keeps its own statistics. The size tells
        // completeness as long as an instance has one finished job per technique at most.
        if (instance.techniques.size() != k) continue;
        names.push_back(instance.instance);
        // Kept in step with means, so that row i and complete[i] are the same instance. The
        // pointers lead into the caller's vector, which is not changed here.
        complete.push_back(&instance);
        std::vector<double> row;
        for (const TechniqueStats& t : instance.techniques) row.push_back(t.mean);
        means.push_back(row);
    }
    Comparison c = compare_means<TechniqueSummary>(names, means, techniques, alpha, ComparisonWords{});
    const int n = static_cast<int>(means.size());
    int gaps = 0;
    for (std::size_t i = 0; i < complete.size(); ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            TechniqueSummary& s = c.techniques[j];
            const TechniqueStats& t = complete[i]->techniques[j];
            // Counts instances, not runs: one run at or below the best-known value is enough.
            s.best_known_reached += complete[i]->best_known && t.min <= *complete[i]->best_known ? 1 : 0;
            // Holds a sum until the loop after this one divides it. It stays empty for a technique
            // without any gap, which keeps "no gap" apart from a mean gap of 0.
            if (t.gap_mean_percent) s.mean_gap_percent = s.mean_gap_percent.value_or(0) + *t.gap_mean_percent;
            s.mean_seconds += t.mean_seconds / n;
        }
        // Counts the instances by the condition gap() sets, a best-known value other than 0, so
        // those without a gap do not dilute the mean: gaps of 2 and 4 percent on two of three
        // instances average 3, not 2.
        gaps += complete[i]->best_known && *complete[i]->best_known != 0 ? 1 : 0;
    }
    for (TechniqueSummary& s : c.techniques)
        if (s.mean_gap_percent) *s.mean_gap_percent /= gaps;
    return c;
}

// Writes null for a missing figure, so the key is present either way.
json optional_number(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// What varno-exact proved: the optimum or a lower bound, with the best cost it found.
json proved_json(const std::optional<ProvedValue>& proved) {
    if (!proved) return nullptr;
    return {{"optimal", proved->optimal},
            {"bound", proved->bound},
            {"cost", proved->cost ? json(*proved->cost) : json(nullptr)}};
}

// The figures on a job's values; a cost's own come after them.
json technique_json(const ValueStats& t) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, and
    // the ordered type keeps the keys in the order written here.
    return {{"technique", t.technique}, {"runs", t.values.size()}, {"mean", t.mean},
            {"standard_deviation", optional_number(t.standard_deviation)},
            {"median", t.median}, {"min", t.min}, {"max", t.max}};
}

json technique_json(const TechniqueStats& t) {
    // The cast picks the overload for the base type; without it this function would call itself
    // without end.
    json out = technique_json(static_cast<const ValueStats&>(t));
    out["mean_seconds"] = t.mean_seconds;
    out["gap_best_percent"] = optional_number(t.gap_best_percent);
    out["gap_mean_percent"] = optional_number(t.gap_mean_percent);
    out["gap_best_proved_percent"] = optional_number(t.gap_best_proved_percent);
    out["gap_mean_proved_percent"] = optional_number(t.gap_mean_proved_percent);
    out["runs_at_optimum"] = t.runs_at_optimum ? json(*t.runs_at_optimum) : json(nullptr);
    return out;
}

// A summary's figures are null when no instance was ranked.
json summary_json(const RankSummary& s, bool ranked) {
    // A mean rank of 0 would look like a real rank, so null stands in when nothing was ranked;
    // wins is a count and stays 0.
    return {{"technique", s.technique}, {"mean_rank", ranked ? json(s.mean_rank) : json(nullptr)}, {"wins", s.wins}};
}

json summary_json(const TechniqueSummary& s, bool ranked) {
    json out = summary_json(static_cast<const RankSummary&>(s), ranked);
    out["best_known_reached"] = s.best_known_reached;
    out["mean_gap_percent"] = optional_number(s.mean_gap_percent);
    out["mean_seconds"] = ranked ? json(s.mean_seconds) : json(nullptr);
    return out;
}

// The caller names the statistic's key, "u" or "statistic". A test that was not made has not_made
// in place of the figures, so a reader must look for that key first.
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

// The Friedman entry and the critical difference each change shape when not made: an object with
// not_made takes the place of the figures, or of the plain number.
template <class Summary>
json comparison_json(const Ranking<Summary>& c) {
    json summaries = json::array();
    for (const Summary& s : c.techniques) summaries.push_back(summary_json(s, !c.instances.empty()));
    json wilcoxon = json::array();
    for (const PairTest& test : c.wilcoxon) wilcoxon.push_back(test_json(test, "statistic"));
    return {{"instances", c.instances},
            {"techniques", summaries},
            {"friedman", c.friedman.made() ? json{{"chi_square", c.friedman.statistic}, {"p_value", c.friedman.p_value}}
                                           : json{{"not_made", c.friedman.why_not}}},
            {"nemenyi_critical_difference",
             c.critical_difference ? json(*c.critical_difference) : json{{"not_made", c.why_no_critical_difference}}},
            {"wilcoxon_signed_rank", wilcoxon}};
}

}  // namespace

// Needs at least one value: an empty list would divide by 0 and read the ends of an empty vector.
// Callers see to that.
ValueStats value_stats(int technique, const std::vector<double>& values) {
    ValueStats s;
    s.technique = technique;
    s.values = values;
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (const double v : values) sum += v;
    s.mean = sum / n;
    // The sample standard deviation, dividing by n - 1: for 2, 4 and 6 the squares sum to 8, and
    // the root of 8 / 2 is 2. A single value has none, so the field stays empty.
    if (values.size() > 1) {
        double squares = 0;
        for (const double v : values) squares += (v - s.mean) * (v - s.mean);
        s.standard_deviation = std::sqrt(squares / (n - 1));
    }
    // Sorts a copy, so s.values keeps the order of the runs.
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t half = sorted.size() / 2;
    // Four values 1, 3, 5, 9 give half = 2 and the median (3 + 5) / 2 = 4; with five values, index
    // 2 is the middle one.
    s.median = sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    s.min = sorted.front();
    s.max = sorted.back();
    return s;
}

std::vector<int> InstanceValues::lowest() const { return lowest_means(techniques); }

// Does for arbitrary values what study_stats and compare do for costs. The techniques of an
// instance are gathered in the order of the techniques argument, whatever the order of jobs, which
// the ranking by position relies on. Jobs without values are passed over, which also keeps
// value_stats from getting an empty list.
ValuesStats values_stats(const std::vector<std::string>& instances, const std::vector<int>& techniques,
                         const std::vector<JobValues>& jobs, double alpha, const ComparisonWords& words) {
    ValuesStats out;
    std::vector<std::string> names;
    std::vector<std::vector<double>> means;
    for (const std::string& name : instances) {
        InstanceValues instance;
        instance.instance = name;
        for (const int technique : techniques)
            for (const JobValues& job : jobs)
                if (job.instance == name && job.technique == technique && !job.values.empty())
                    instance.techniques.push_back(value_stats(technique, job.values));
        if (instance.techniques.empty()) continue;
        instance.mann_whitney = mann_whitney_pairs(instance.techniques);
        // An instance that lacks a technique still gets its pairwise tests but stays out of the
        // ranking.
        if (instance.techniques.size() == techniques.size()) {
            names.push_back(name);
            std::vector<double> row;
            for (const ValueStats& t : instance.techniques) row.push_back(t.mean);
            means.push_back(row);
        }
        out.instances.push_back(std::move(instance));
    }
    out.comparison = compare_means<RankSummary>(names, means, techniques, alpha, words);
    return out;
}

std::vector<int> InstanceStats::winners() const { return lowest_means(techniques); }

// The order of steps matters: the proved gaps and pairwise tests are filled in before an instance
// is moved into the result, and the comparison reads the finished list.
StudyStats study_stats(const Study& study, double alpha) {
    StudyStats stats;
    stats.alpha = alpha;
    for (const std::string& name : study.instances) {
        InstanceStats instance;
        instance.instance = name;
        // Looking jobs up technique by technique puts them in the order of study.techniques, which
        // compare needs to match columns by position.
        for (const int technique : study.techniques)
            for (const FinishedJob& job : study.finished)
                if (job.job.name == name && job.job.technique == technique) {
                    instance.best_known = best_known_of(job.row);
                    instance.techniques.push_back(technique_stats(job, instance.best_known));
                }
        if (instance.techniques.empty()) continue;
        if (const auto proved = study.proved.find(name); proved != study.proved.end()) {
            const ProvedValue& value = proved->second;
            instance.proved = value;
            for (TechniqueStats& t : instance.techniques) {
                // These gaps are measured from the proved bound, whether or not it is the optimum.
                // Against a bound of 200, a mean of 210 is 5 percent above.
                t.gap_best_proved_percent = gap(t.min, value.bound);
                t.gap_mean_proved_percent = gap(t.mean, value.bound);
                // Only a proved optimum can be reached, so with a mere lower bound the count stays
                // empty, which differs from 0 runs at the optimum.
                if (value.optimal)
                    t.runs_at_optimum = static_cast<int>(
                        std::count_if(t.values.begin(), t.values.end(), [&](double c) { return c <= value.bound; }));
            }
        }
        instance.mann_whitney = mann_whitney_pairs(instance.techniques);
        stats.instances.push_back(std::move(instance));
    }
    stats.comparison = compare(stats.instances, study.techniques, alpha);
    stats.anytime = anytime(study);
    // Turns the primal integrals into the plain form values_stats takes, so they go through the
    // same tests as the costs.
    std::vector<JobValues> integrals;
    for (const InstanceAnytime& instance : stats.anytime.instances)
        for (const TracedJob& job : instance.jobs)
            integrals.push_back({instance.instance, job.job->job.technique, job.primal_integrals});
    ComparisonWords words;
    // Only this wording speaks of the quantity compared; the other reasons keep their defaults.
    words.all_equal = "every technique has the same mean primal integral on every instance";
    stats.primal_integral = values_stats(study.instances, study.techniques, integrals, alpha, words);
    return stats;
}

std::string stats_json(const StudyStats& stats, const Study& study) {
    json instances = json::array();
    for (const InstanceStats& instance : stats.instances) {
        json techniques = json::array();
        for (const TechniqueStats& t : instance.techniques) techniques.push_back(technique_json(t));
        json tests = json::array();
        for (const PairTest& test : instance.mann_whitney) tests.push_back(test_json(test, "u"));
        instances.push_back({{"instance", instance.instance},
                             {"best_known", optional_number(instance.best_known)},
                             {"proved", proved_json(instance.proved)},
                             {"techniques", techniques},
                             {"mann_whitney_u", tests}});
    }
    const ValuesStats& pi = stats.primal_integral;
    json pi_instances = json::array();
    for (const InstanceAnytime& measured : stats.anytime.instances) {
        json entry = {{"instance", measured.instance},
                      {"reference", optional_number(measured.reference)},
                      {"horizon_seconds", measured.horizon},
                      {"horizon_from", measured.horizon_is_limit ? "-L" : "longest run"}};
        // Joins the measured instance to its statistics by name. Where values_stats dropped the
        // instance for want of values, both arrays stay empty but the entry is still written.
        json techniques = json::array();
        json tests = json::array();
        for (const InstanceValues& values : pi.instances) {
            if (values.instance != measured.instance) continue;
            for (const ValueStats& t : values.techniques) techniques.push_back(technique_json(t));
            for (const PairTest& test : values.mann_whitney) tests.push_back(test_json(test, "u"));
        }
        entry["techniques"] = techniques;
        entry["mann_whitney_u"] = tests;
        pi_instances.push_back(entry);
    }
    const json primal_integral = {{"jobs_without_trace", stats.anytime.untraced},
                                  {"instances", pi_instances},
                                  {"comparison", comparison_json(pi.comparison)}};
    json unfinished = json::array();
    for (const UnfinishedJob& job : study.unfinished)
        unfinished.push_back({{"job", job.key}, {"state", state_text(job)}});
    json out = {{"alpha", stats.alpha},
                      {"techniques", study.techniques},
                      {"jobs", study.jobs},
                      {"finished_jobs", study.finished.size()},
                      {"unfinished_jobs", unfinished},
                      {"instances", instances},
                      {"comparison", comparison_json(stats.comparison)},
                      {"primal_integral", primal_integral}};
    // Without provenance the key is absent, not null.
    if (study.provenance) out["provenance"] = provenance_json(*study.provenance);
    // Indents by two spaces and ends with a newline. dump throws if a string, such as an instance
    // name, is not valid UTF-8.
    return out.dump(2) + "\n";
}

}  // namespace varno::results
