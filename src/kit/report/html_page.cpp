/*
 * Builds the campaign report as one HTML string, with its style sheet and SVG charts embedded in
 * it. html_page joins the sections in reading order: the campaign, its provenance if recorded, the
 * comparison of techniques, the anytime part, a contents list and a section per instance. The
 * section builders only read Study and StudyStats and return markup, so they share no changing
 * state. Results that could not be computed mostly become a note with the reason in their place,
 * while an instance without an entry in the study's figures makes the page throw.
 * name_missing_figures reports left-out items on standard error separately.
 */
#include "kit/report/html_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "kit/campaign/table.h"
#include "kit/draw/anytime_chart.h"
#include "kit/draw/box_plot.h"
#include "kit/draw/convergence_chart.h"
#include "kit/draw/ecdf_chart.h"
#include "kit/draw/performance_profile.h"
#include "kit/draw/rank_diagram.h"
#include "results/draw/svg.h"
#include "results/records/convergence_log.h"

namespace varno::kit {

using namespace results;

namespace {

// The class names best, note and figures are written by the builders below, so a change of name
// has to be made in both places.
constexpr const char* style =
    R"(body{font-family:sans-serif;color:#222;max-width:1100px;margin:0 auto;padding:0 16px 40px}
h1{font-size:1.6em}h2{font-size:1.3em;border-bottom:1px solid #ccc;margin-top:2em}h3{font-size:1.05em}
table{border-collapse:collapse;margin:8px 0}th,td{padding:3px 9px;text-align:right;border-bottom:1px solid #e4e4e4}
th:first-child,td:first-child{text-align:left}th{background:#f3f3f3}
.best{font-weight:bold}.note{color:#666}.figures{display:flex;flex-wrap:wrap;gap:12px}
figure{margin:8px 0}svg{max-width:100%;height:auto}.figures svg{max-width:520px}nav ol{columns:4;font-size:.9em}dl{display:grid;grid-template-columns:max-content auto;gap:2px 14px}
dt{font-weight:bold}dd{margin:0})";

// For text taken from the study, such as names, paths and reasons. Markup made here must not pass
// through it, or its tags and entities would show up as text.
std::string esc(const std::string& text) { return xml_escaped(text); }

// Rounds to the given decimals, so 12.37 with 1 gives 12.4. snprintf cuts a longer text at 63
// characters instead of writing past the buffer.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Four decimals would turn a very small p into 0.0000, so below 0.001 it switches to an exponent:
// 0.0312 stays 0.0312, and 0.00042 becomes 4.20e-04.
std::string p_text(double p) {
    char text[64];
    std::snprintf(text, sizeof text, p < 0.001 ? "%.2e" : "%.4f", p);
    return text;
}

// The dash for a missing value is an HTML entity, so the result is finished markup and must not be
// escaped again.
std::string optional_fixed(const std::optional<double>& value, int decimals) {
    return value ? fixed(*value, decimals) : "&ndash;";
}

// A technique as the figures' legends name it.
std::string technique_label(int technique) { return "technique " + std::to_string(technique); }

// An SVG document as an element of the page: no XML declaration, no
// namespace (HTML gives it).
std::string inline_svg(std::string svg) {
    // Drops whatever stands before the root element, which is where an XML declaration would be.
    // Text without an svg element is left as it is.
    const std::size_t start = svg.find("<svg");
    if (start != std::string::npos) svg.erase(0, start);
    const std::string xmlns = " xmlns=\"http://www.w3.org/2000/svg\"";
    // Removes the first occurrence only, and only in exactly this spelling with its leading space.
    const std::size_t at = svg.find(xmlns);
    if (at != std::string::npos) svg.erase(at, xmlns.size());
    return svg;
}

// In place of a figure whose files could not be read: why.
std::string missing_figure_note(const std::string& what, const std::string& why) {
    return "<p class=\"note\">No " + esc(what) + ": " + esc(why) + "</p>\n";
}

// Makes one row per pair of techniques. holm adds a column for the adjusted p and has to suit the
// tests passed: the Wilcoxon tables use it, the Mann-Whitney tables do not.
std::string tests_table(const std::vector<PairTest>& tests, const char* statistic, bool holm) {
    std::string html = "<table><tr><th>pair</th><th>" + std::string(statistic) + "</th><th>p</th>";
    if (holm) html += "<th>p (Holm)</th>";
    html += "</tr>\n";
    for (const PairTest& test : tests) {
        html += "<tr><td>" + std::to_string(test.first) + " vs " + std::to_string(test.second) + "</td>";
        // A test that was not made has no numbers to show, so its reason spans the columns after
        // the pair: two for the statistic and p, three with Holm's.
        if (!test.result.made()) {
            html += "<td colspan=\"" + std::string(holm ? "3" : "2") +
                    "\" class=\"note\">not made: " + esc(test.result.why_not) + "</td></tr>\n";
            continue;
        }
        html += "<td>" + fixed(test.result.statistic, 1) + "</td><td>" + p_text(test.result.p_value) + "</td>";
        if (holm) html += "<td>" + (test.holm_p_value ? p_text(*test.holm_p_value) : std::string("&ndash;")) + "</td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// The critical-difference figure of a ranking: the items' mean ranks, the
// caption opening with what they rank on.
std::string rank_figure(const std::string& id, const std::string& what, const std::vector<RankedItem>& items,
                        const std::optional<double>& critical_difference, double alpha) {
    // The number of items is passed as the count, so the axis ends at the worst rank possible
    // among them. what is put in as markup, and the callers pass fixed phrases.
    return "<figure id=\"" + id + "\">" +
           inline_svg(draw_rank_diagram(items, static_cast<int>(items.size()), critical_difference)) + "<figcaption>" +
           what +
           "; bars join techniques whose mean ranks differ by less than Nemenyi's critical difference at alpha " +
           fixed(alpha, 3) + ".</figcaption></figure>\n";
}

// Under a ranking (of the costs or of any value): the critical
// difference or why there is none, Friedman's test, and the Wilcoxon tests
// on the per-instance values named.
template <class Ranking>
std::string ranking_tests(const Ranking& c, const std::string& values) {
    // A template because the cost ranking and the primal integral ranking are different types;
    // both must offer critical_difference, why_no_critical_difference, friedman and wilcoxon.
    std::string html;
    if (c.critical_difference)
        html += "<p>Nemenyi critical difference: " + fixed(*c.critical_difference, 3) + ".</p>\n";
    else
        html += "<p class=\"note\">No critical difference: " + esc(c.why_no_critical_difference) + ".</p>\n";
    // Judged apart from the critical difference, so that one missing result does not hide the
    // others.
    if (c.friedman.made())
        html += "<p>Friedman: chi-square " + fixed(c.friedman.statistic, 3) + ", p = " + p_text(c.friedman.p_value) +
                ".</p>\n";
    else
        html += "<p class=\"note\">Friedman test not made: " + esc(c.friedman.why_not) + ".</p>\n";
    html +=
        "<h3>Wilcoxon signed-rank tests on the " + values + " per instance</h3>\n" + tests_table(c.wilcoxon, "W", true);
    return html;
}

std::string campaign_section(const Study& study, const std::string& made_at) {
    std::string techniques;
    // Puts the separator before each number but the first, giving 1, 2, 3 without a trailing
    // comma.
    for (const int t : study.techniques) techniques += (techniques.empty() ? "" : ", ") + std::to_string(t);
    // The heading shows only the last part of the folder's path; the whole path follows in the
    // list.
    std::string html =
        "<h1>Campaign report: " + esc(std::filesystem::path(study.folder).filename().string()) + "</h1>\n<dl>";
    html += "<dt>Folder</dt><dd>" + esc(study.folder) + "</dd>";
    html += "<dt>Instances</dt><dd>" + std::to_string(study.instances.size()) + "</dd>";
    html += "<dt>Techniques</dt><dd>" + techniques + "</dd>";
    html += "<dt>varno options</dt><dd><code>" + esc(study.varno_options.empty() ? "(none)" : study.varno_options) +
            "</code></dd>";
    html += "<dt>Made</dt><dd>" + esc(made_at) + "</dd>";
    html += "<dt>Finished</dt><dd>" + std::to_string(study.finished.size()) + " of " + std::to_string(study.jobs) +
            " jobs</dd></dl>\n";
    // A campaign with all its jobs finished gets no heading and no empty list.
    if (!study.unfinished.empty()) {
        html += "<h3>Not finished</h3><ul id=\"unfinished\">\n";
        for (const UnfinishedJob& job : study.unfinished)
            html += "<li>" + esc(job.key) + ": " + esc(state_text(job)) + "</li>\n";
        html += "</ul>\n";
    }
    return html;
}

// What made the study, as its campaign recorded it: a reviewer's first look.
std::string provenance_section(const Provenance& p) {
    // Here the options are a list of words, unlike the single string that campaign_section shows,
    // so they are joined with spaces for reading.
    std::string options;
    for (const std::string& word : p.varno_options) options += (options.empty() ? "" : " ") + word;
    std::string html = "<h2 id=\"provenance\">Provenance</h2>\n<p class=\"note\">Recorded in provenance.json by the "
                       "campaign that started the study, " +
                       esc(p.written) + "; varno-kit verify runs its jobs again and compares their files.</p>\n<dl>";
    html += "<dt>varno</dt><dd><code>" + esc(p.varno) + "</code></dd>";
    // pre keeps the line breaks of a version text that runs over several lines.
    html += "<dt>Its version</dt><dd><pre>" + esc(p.varno_version) + "</pre></dd>";
    html += "<dt>Host</dt><dd>" + esc(p.architecture + ", " + p.system + ", " + p.libc) + "</dd>";
    html += "<dt>Jobs' options</dt><dd><code>" + esc(options) + "</code></dd></dl>\n";
    html += "<table id=\"inputs\">\n<tr><th>Input</th><th>Role</th><th>SHA-256</th></tr>\n";
    // An empty checksum marks an input that could not be read; the row stays, so that the table
    // still names it.
    for (const InputChecksum& input : p.inputs)
        html += "<tr><td>" + esc(input.path) + "</td><td>" + esc(input.role) + "</td><td><code>" +
                esc(input.sha256.empty() ? "(unreadable)" : input.sha256) + "</code></td></tr>\n";
    return html + "</table>\n";
}

std::string comparison_section(const StudyStats& stats) {
    const Comparison& c = stats.comparison;
    std::string html =
        "<h2 id=\"techniques\">Techniques side by side</h2>\n<p>Over the " + std::to_string(c.instances.size()) +
        " instances every technique has finished; ranks on the mean cost per instance (1 = lowest).</p>\n";
    html +=
        "<table><tr><th>technique</th><th>mean rank</th><th>wins</th><th>best-known reached</th>"
        "<th>mean gap %</th><th>mean time s</th></tr>\n";
    std::vector<RankedItem> items;
    // The techniques are listed even when no instance is shared by all of them. The mean rank
    // means nothing then and is shown as a dash, and the rank figure further down is left out.
    for (const TechniqueSummary& s : c.techniques) {
        html += "<tr><td>" + std::to_string(s.technique) + "</td><td>" +
                (c.instances.empty() ? std::string("&ndash;") : fixed(s.mean_rank, 2)) + "</td><td>" +
                std::to_string(s.wins) + "</td><td>" + std::to_string(s.best_known_reached) + "</td><td>" +
                optional_fixed(s.mean_gap_percent, 2) + "</td><td>" + fixed(s.mean_seconds, 3) + "</td></tr>\n";
        // Technique numbers start at 1 and palette series at 0. The other technique charts on this
        // page subtract 1 as well, so a technique keeps its colour from figure to figure.
        items.push_back({technique_label(s.technique), s.mean_rank, s.technique - 1});
    }
    html += "</table>\n";
    if (!c.instances.empty())
        html += rank_figure("critical-difference", "Mean ranks", items, c.critical_difference, stats.alpha);
    // Called without shared instances too: it then writes the reasons the comparison carries for
    // what was not computed.
    html += ranking_tests(c, "mean costs");
    return html;
}

// How the primal integral is measured, with the study's T.
std::string primal_integral_formula(const Study& study) {
    // This text describes a calculation made elsewhere and must change along with it. Its numbers
    // hang together: a run held at the cap of 1.1 R for the whole time scores 100 * (1.1 - 1) =
    // 10, the value named at the end.
    std::string html =
        "<p class=\"formula\">Each traced run is judged over time by its primal integral: with <i>v</i>(<i>t</i>) = "
        "min(1.1&nbsp;<i>R</i>, the lowest feasible cost among the run's trace rows up to time <i>t</i>), "
        "PI = 100 &times; (&int;<sub>0</sub><sup><i>T</i></sup> <i>v</i>(<i>t</i>) d<i>t</i> / (<i>T</i> &times; "
        "<i>R</i>) &minus; 1), integrated exactly (<i>v</i> is constant between rows). Per instance, <i>R</i> is "
        "the lower of the best-known value and the lowest feasible cost any traced run of the study found on it, "
        "and <i>T</i> is ";
    // Without a time limit T differs from instance to instance, so the text names the rule instead
    // of a number.
    html += study.time_limit > 0 ? "the campaign's <code>-L</code>, " + std::to_string(study.time_limit) + " s"
                                 : std::string("the longest traced run on it (the time of its last end row)");
    return html +
           ". Before a run's first feasible row <i>v</i> is 1.1&nbsp;<i>R</i>; a run that ends before <i>T</i> keeps "
           "its last value up to <i>T</i>; an improvement after <i>T</i> is left out. 0 is a run at <i>R</i> from "
           "the start, 10 one never within 10&nbsp;% of <i>R</i>; lower is better.</p>\n";
}

std::string untraced_jobs(const Anytime& anytime) {
    // Says so outright when nothing was left out, so that a reader need not wonder whether the
    // list is missing.
    if (anytime.untraced.empty()) return "<p>Every finished job has a trace.</p>\n";
    std::string html =
        "<p>Jobs without a trace (a varno without <code>-A</code>, or run with <code>-A 0</code>), left out "
        "of the anytime part:</p>\n<ul id=\"untraced\">\n";
    for (const std::string& key : anytime.untraced) html += "<li>" + esc(key) + "</li>\n";
    return html + "</ul>\n";
}

// Tells whether an instance is one of those the ranking covers. The table's means and the ECDF's
// time range both use it, which keeps them on the same instances as the ranks.
bool compared(const ValueComparison& c, const std::string& instance) {
    return std::find(c.instances.begin(), c.instances.end(), instance) != c.instances.end();
}

// The techniques ranked on the primal integral, their critical-difference
// figure and the tests.
std::string primal_integral_ranking(const StudyStats& stats) {
    const ValuesStats& pi = stats.primal_integral;
    const ValueComparison& c = pi.comparison;
    std::string html =
        "<p>Over the " + std::to_string(c.instances.size()) +
        " instances where every technique has a traced job; ranks on the mean primal integral per instance "
        "(1 = lowest).</p>\n<table><tr><th>technique</th><th>mean rank</th><th>wins</th><th>mean PI</th></tr>\n";
    std::vector<RankedItem> items;
    // j indexes the summaries and each compared instance's techniques alike, so both must list the
    // techniques in the same order.
    for (std::size_t j = 0; j < c.techniques.size(); ++j) {
        const RankSummary& s = c.techniques[j];
        double sum = 0;
        // The check comes before the indexing for a reason: an instance outside the comparison may
        // lack a technique, and position j could then be another one or past the end.
        for (const InstanceValues& instance : pi.instances)
            if (compared(c, instance.instance)) sum += instance.techniques[j].mean;
        // Averages the instance means, each instance weighing the same however many runs it has:
        // means of 2 and 4 give 3.000. The division needs a compared instance, which
        // anytime_section makes sure of before calling.
        html += "<tr><td>" + std::to_string(s.technique) + "</td><td>" + fixed(s.mean_rank, 2) + "</td><td>" +
                std::to_string(s.wins) + "</td><td>" + fixed(sum / static_cast<double>(c.instances.size()), 3) +
                "</td></tr>\n";
        items.push_back({technique_label(s.technique), s.mean_rank, s.technique - 1});
    }
    html += "</table>\n" + rank_figure("critical-difference-pi", "Mean ranks on the primal integral", items,
                                       c.critical_difference, stats.alpha);
    return html + ranking_tests(c, "mean primal integrals");
}

// The targets reached over time, over the instances the primal integral compares.
std::string ecdf_figure(const Study& study, const StudyStats& stats) {
    const ValueComparison& c = stats.primal_integral.comparison;
    // Takes the longest T of the compared instances, so that the time axis has room for each of
    // them.
    double horizon = 0;
    for (const InstanceAnytime& instance : stats.anytime.instances)
        if (compared(c, instance.instance)) horizon = std::max(horizon, instance.horizon);
    // The chart needs a time range above zero; without one a note takes its place.
    if (!(horizon > 0)) return "<p class=\"note\">No ECDF: every run ended within the first millisecond.</p>\n";
    std::vector<StepSeries> reached;
    // Passes the ranking's own instances, so that the curves and the ranks above them rest on the
    // same data.
    for (const int t : study.techniques)
        reached.push_back({technique_label(t), t - 1, targets_reached(stats.anytime, t, c.instances)});
    return "<figure id=\"ecdf\">" + inline_svg(draw_ecdf_chart(reached, horizon, "Targets reached over time (ECDF)")) +
           "<figcaption>Per technique, the share of its (instance, run, target) triples reached by each time, "
           "over the instances above, targets 0.5, 1, 2 and 5&nbsp;% above <i>R</i>, each within its "
           "instance's <i>T</i>.</figcaption></figure>\n";
}

// The final costs, over the instances every technique has finished.
std::string performance_profile_figure(const Study& study, const StudyStats& stats) {
    const Comparison& costs = stats.comparison;
    // No instance is shared by all the techniques, so there is no profile, and the empty string
    // adds nothing to the page.
    if (costs.instances.empty()) return "";
    std::vector<std::vector<double>> means;
    for (const InstanceStats& instance : stats.instances) {
        // Keeps only instances with a result for every technique, so that each row of means has
        // the same columns. With three techniques a row might be 100, 110, 105, and column j
        // belongs to study.techniques[j].
        if (instance.techniques.size() != study.techniques.size()) continue;
        std::vector<double> row;
        for (const TechniqueStats& t : instance.techniques) row.push_back(t.mean);
        means.push_back(row);
    }
    std::vector<StepSeries> profiles;
    // Each profile gets the whole table and its own column, as a ratio to the best needs the other
    // techniques' means as well.
    for (std::size_t j = 0; j < study.techniques.size(); ++j)
        profiles.push_back(
            {technique_label(study.techniques[j]), study.techniques[j] - 1, performance_profile(means, j)});
    return "<figure id=\"performance-profile\">" +
           inline_svg(draw_performance_profile(profiles, "Performance profile of the mean final cost")) +
           "<figcaption>Dolan&ndash;Mor&eacute; profile over the " + std::to_string(costs.instances.size()) +
           " instances every technique has finished (traced or not): the share of instances where a "
           "technique's mean final cost is at most tau times the lowest mean cost.</figcaption></figure>\n";
}

std::string anytime_section(const Study& study, const StudyStats& stats) {
    std::string html = "<h2 id=\"anytime\">Anytime: the primal integral</h2>\n" + primal_integral_formula(study) +
                       untraced_jobs(stats.anytime);
    // Returns before the ranking, which divides by the number of compared instances. The formula
    // and the list of untraced jobs are shown in either case.
    if (stats.primal_integral.comparison.instances.empty())
        return html + "<p class=\"note\">No instance where every technique has a traced job: no comparison.</p>\n";
    return html + primal_integral_ranking(stats) + "<div class=\"figures\">\n" + ecdf_figure(study, stats) +
           performance_profile_figure(study, stats) + "</div>\n";
}

std::string instance_anytime(const StudyStats& stats, const InstanceStats& instance) {
    // Points into stats and stays null when the instance has no anytime entry.
    const InstanceAnytime* measured = nullptr;
    for (const InstanceAnytime& a : stats.anytime.instances)
        if (a.instance == instance.instance) measured = &a;
    if (measured == nullptr) return "<h3>Anytime</h3>\n<p class=\"note\">No traced job on this instance.</p>\n";
    std::string html = "<h3>Anytime</h3>\n";
    // Must come before the rest: the line with R and the gap curves below both read the reference.
    if (!measured->reference)
        return html +
               "<p class=\"note\">No reference value: no best-known value and no feasible cost in the "
               "traces.</p>\n";
    html += "<p><i>R</i> = " + fixed(*measured->reference, 0) +
            (instance.proved && instance.proved->optimal ? " (the proved optimum)" : "") +
            ", <i>T</i> = " + fixed(measured->horizon, 3) + " s (" +
            (measured->horizon_is_limit ? "the campaign's -L" : "the longest traced run") + ").</p>\n";
    // May stay null even with a reference. The table and its tests are then left out, but the gap
    // chart can still follow.
    const InstanceValues* values = nullptr;
    for (const InstanceValues& v : stats.primal_integral.instances)
        if (v.instance == instance.instance) values = &v;
    if (values != nullptr) {
        html +=
            "<table class=\"primal-integral\"><tr><th>technique</th><th>runs</th><th>mean PI</th><th>sd</th>"
            "<th>median</th><th>min</th><th>max</th></tr>\n";
        // Holds technique numbers, possibly several, so tied techniques are all set in bold.
        const std::vector<int> lowest = values->lowest();
        for (const ValueStats& t : values->techniques) {
            const bool won = std::find(lowest.begin(), lowest.end(), t.technique) != lowest.end();
            // The chain starts from a std::string because + cannot join two plain character
            // pointers.
            html += std::string("<tr") + (won ? " class=\"best\"" : "") + "><td>" + std::to_string(t.technique) +
                    "</td><td>" + std::to_string(t.values.size()) + "</td><td>" + fixed(t.mean, 3) + "</td><td>" +
                    optional_fixed(t.standard_deviation, 3) + "</td><td>" + fixed(t.median, 3) + "</td><td>" +
                    fixed(t.min, 3) + "</td><td>" + fixed(t.max, 3) + "</td></tr>\n";
        }
        html += "</table>\n";
        // A test compares a pair, so a single technique gets no table.
        if (values->techniques.size() > 1)
            html += "<h3>Mann-Whitney U tests on the primal integrals</h3>\n" +
                    tests_table(values->mann_whitney, "U", false);
    }
    // The gap chart needs a time axis longer than zero. What was built so far is still returned
    // with the note.
    if (!(measured->horizon > 0))
        return html + "<p class=\"note\">No anytime chart: every run ended within the first millisecond.</p>\n";
    std::vector<GapSeries> series;
    // Adds one series per traced job: the median gap of its runs with the lower and upper
    // quartiles as a band. The reference and the horizon it needs were both checked above.
    for (const TracedJob& job : measured->jobs) {
        const GapQuartiles q = gap_quartiles(*job.job, *measured->reference, measured->horizon);
        series.push_back(
            {technique_label(job.job->job.technique), job.job->job.technique - 1, q.lower, q.median, q.upper});
    }
    return html + "<figure class=\"anytime\">" +
           inline_svg(draw_anytime_chart(series, measured->horizon,
                                         instance.instance + ": gap to R over time (median, quartiles)")) +
           "</figure>\n";
}

// What varno-exact proved (NAME.opt beside the instance), and each technique's gaps to it.
std::string proved_table(const Study& study, const InstanceStats& instance) {
    // Comes first, so that a proved value that was left out shows its reason and no gap table,
    // whatever else the instance holds.
    if (const auto left_out = study.proved_left_out.find(instance.instance); left_out != study.proved_left_out.end())
        return "<p class=\"note\">Proved value " + esc(left_out->second) + "</p>\n";
    if (!instance.proved) return "";
    const ProvedValue& proved = *instance.proved;
    // An optimum is printed without decimals and a lower bound with one. Only the bound can be
    // followed by the best cost found, if there is one.
    std::string html = proved.optimal ? "<p>Proved optimum (varno-exact): " + fixed(proved.bound, 0) + "</p>\n"
                                      : "<p>Lower bound (varno-exact, optimum not proved): " + fixed(proved.bound, 1) +
                                            (proved.cost ? ", its best " + std::to_string(*proved.cost) : "") + "</p>\n";
    // The heading for runs at the optimum depends on proved.optimal, the cells below on each
    // technique's runs_at_optimum. The two must agree, or the rows and the heading have different
    // numbers of columns.
    html += std::string("<table class=\"proved\"><tr><th>technique</th><th>gap best to ") +
            (proved.optimal ? "optimum" : "bound") + " %</th><th>gap mean %</th>" +
            (proved.optimal ? "<th>runs at the optimum</th>" : "") + "</tr>\n";
    for (const TechniqueStats& t : instance.techniques)
        html += "<tr><td>" + std::to_string(t.technique) + "</td><td>" + optional_fixed(t.gap_best_proved_percent, 2) +
                "</td><td>" + optional_fixed(t.gap_mean_proved_percent, 2) + "</td>" +
                (t.runs_at_optimum ? "<td>" + std::to_string(*t.runs_at_optimum) + "</td>" : std::string()) +
                "</tr>\n";
    return html + "</table>\n";
}

// figures.job is an index into study.finished, which is where the instance name is found. The
// reference returned points into study and lasts no longer than it.
const BestJobFigures& figures_of(const Study& study, const std::string& instance) {
    for (const BestJobFigures& figures : study.figures)
        if (study.finished[figures.job].job.name == instance) return figures;
    // A missing entry means that the caller read the study without its figures, which is an error
    // in the program, not in the data, hence logic_error.
    throw std::logic_error("the page needs a study read with its figures: none of " + instance);
}

// The map of the instance's best solution and the convergence chart of its job.
std::string best_job_figures(const Study& study, const std::string& instance) {
    const BestJobFigures& figures = figures_of(study, instance);
    const CampaignJob& job = study.finished[figures.job].job;
    std::string html =
        "<h3>Best solution (technique " + std::to_string(job.technique) + ")</h3>\n<div class=\"figures\">\n";
    // The map and the convergence chart are independent of each other: if one could not be read,
    // its reason stands in its place and the other is still drawn.
    html += figures.map ? "<figure>" + inline_svg(draw_best_solution(*figures.map)) + "</figure>\n"
                        : missing_figure_note("map", figures.why_no_map);
    html += figures.convergence
                ? "<figure>" +
                      inline_svg(draw_convergence_chart(*figures.convergence,
                                                        job.key() + ": best cost per temperature level of each run")) +
                      "</figure>\n"
                : missing_figure_note("convergence chart", figures.why_no_convergence);
    return html + "</div>\n";
}

std::string instance_section(const Study& study, const StudyStats& stats, const InstanceStats& instance,
                             std::size_t index) {
    // index must be the instance's position in stats.instances, because the contents list links to
    // the same id.
    std::string html = "<section class=\"instance\" id=\"instance-" + std::to_string(index) + "\">\n<h2>" +
                       esc(instance.instance) + "</h2>\n<p>Best-known value: " +
                       (instance.best_known ? fixed(*instance.best_known, 0) : std::string("unknown")) + "</p>\n";
    html +=
        "<table><tr><th>technique</th><th>runs</th><th>best</th><th>mean</th><th>sd</th><th>median</th>"
        "<th>worst</th><th>gap best %</th><th>gap mean %</th><th>mean time s</th></tr>\n";
    // Can name more than one technique when the best is shared, and each of them gets a bold row.
    const std::vector<int> winners = instance.winners();
    std::vector<BoxSeries> boxes;
    for (const TechniqueStats& t : instance.techniques) {
        const bool won = std::find(winners.begin(), winners.end(), t.technique) != winners.end();
        html += std::string("<tr") + (won ? " class=\"best\"" : "") + "><td>" + std::to_string(t.technique) +
                "</td><td>" + std::to_string(t.values.size()) + "</td><td>" + fixed(t.min, 0) + "</td><td>" +
                fixed(t.mean, 1) + "</td><td>" + optional_fixed(t.standard_deviation, 2) + "</td><td>" +
                fixed(t.median, 1) + "</td><td>" + fixed(t.max, 0) + "</td><td>" +
                optional_fixed(t.gap_best_percent, 2) + "</td><td>" + optional_fixed(t.gap_mean_percent, 2) +
                "</td><td>" + fixed(t.mean_seconds, 3) + "</td></tr>\n";
        // The box plot takes the single run costs, not the summary in the row, and is drawn once
        // all techniques have been collected.
        boxes.push_back({technique_label(t.technique), t.values, t.technique - 1});
    }
    html += "</table>\n";
    html += proved_table(study, instance);
    // best_known is passed on as an optional, so an instance without one needs no separate case
    // here.
    html += "<figure>" +
            inline_svg(draw_box_plot(boxes, instance.best_known, "best known",
                                     instance.instance + ": run costs per technique")) +
            "</figure>\n";
    if (instance.techniques.size() > 1)
        html += "<h3>Mann-Whitney U tests on the run costs</h3>\n" + tests_table(instance.mann_whitney, "U", false);
    html += instance_anytime(stats, instance);
    // Throws if the study has no figures entry for this instance, so each instance in stats needs
    // one.
    return html + best_job_figures(study, instance.instance) + "</section>\n";
}

}  // namespace

std::string html_page(const Study& study, const StudyStats& stats, const std::string& made_at) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Campaign report: " +
        esc(std::filesystem::path(study.folder).filename().string()) + "</title>\n<style>" + style +
        "</style>\n</head>\n<body>\n";
    html += campaign_section(study, made_at);
    // Studies without a recorded provenance simply lack the section.
    if (study.provenance) html += provenance_section(*study.provenance);
    html += comparison_section(stats);
    html += anytime_section(study, stats);
    html += "<nav id=\"contents\"><h2>Instances</h2><ol>\n";
    // This loop and the one after the list count the same vector from 0, which is what makes the
    // links work: the third instance is linked as #instance-2 and its section carries that id.
    for (std::size_t k = 0; k < stats.instances.size(); ++k)
        html +=
            "<li><a href=\"#instance-" + std::to_string(k) + "\">" + esc(stats.instances[k].instance) + "</a></li>\n";
    html += "</ol></nav>\n";
    for (std::size_t k = 0; k < stats.instances.size(); ++k)
        html += instance_section(study, stats, stats.instances[k], k);
    return html + "</body>\n</html>\n";
}

// Prints to standard error, so the messages do not mix with a page written to standard output.
// Proved values left out come first, then the missing figures of each best job.
void name_missing_figures(const Study& study) {
    for (const auto& [name, why] : study.proved_left_out) std::fprintf(stderr, "varno-kit: %s\n", why.c_str());
    for (const BestJobFigures& figures : study.figures) {
        // Names the job by its key, which tells the user whose files to look at; the reasons are
        // the ones the page shows in place of the figures.
        const std::string key = study.finished[figures.job].job.key();
        if (!figures.map)
            std::fprintf(stderr, "varno-kit: no map of %s: %s\n", key.c_str(), figures.why_no_map.c_str());
        if (!figures.convergence)
            std::fprintf(stderr, "varno-kit: no convergence chart of %s: %s\n", key.c_str(),
                         figures.why_no_convergence.c_str());
    }
}

}  // namespace varno::kit
