// The study report's statistics for any table of runs, and a campaign's runs
// as its report's runs.csv has them: the kit's own code, so that a notebook
// and varno-kit report give the same figures. The package's compare and
// read_study make DataFrames of what these return.

#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "python/bindings.h"
#include "results/campaign/jobs.h"
#include "results/study/runs_csv.h"
#include "results/study/study.h"
#include "results/study/study_stats.h"

namespace varno::python {

namespace {

using Values = std::vector<double>;
// cells[b][g]: the values of group g on block b; empty where it has none.
using Cells = std::vector<std::vector<Values>>;

py::object optional_value(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::none(); }

// A test as the report writes it: its figures, or why it was not made.
void put_test(py::dict& row, const results::TestResult& test, const char* statistic) {
    row[statistic] = test.made() ? py::object(py::float_(test.statistic)) : py::none();
    row["p_value"] = test.made() ? py::object(py::float_(test.p_value)) : py::none();
    row["not_made"] = test.made() ? py::object(py::none()) : py::object(py::str(test.why_not));
}

// Why a test was not made, worded after the frame's columns.
results::ComparisonWords comparison_words(const std::string& by, const std::string& blocks) {
    results::ComparisonWords words;
    words.three_groups = "needs three " + by + " values or more";
    words.two_groups = "needs two " + by + " values or more";
    words.two_blocks = "needs two " + blocks + " values or more with every " + by;
    return words;
}

// The cells as the report's runs: block b the instance named b, group g the
// technique g.
results::ValuesStats stats_of(const Cells& cells, double alpha, const std::string& by, const std::string& blocks) {
    const std::size_t k = cells.empty() ? 0 : cells.front().size();
    std::vector<std::string> names;
    std::vector<int> groups;
    for (std::size_t g = 0; g < k; ++g) groups.push_back(static_cast<int>(g));
    std::vector<results::JobValues> jobs;
    for (std::size_t b = 0; b < cells.size(); ++b) {
        names.push_back(std::to_string(b));
        for (std::size_t g = 0; g < k; ++g) jobs.push_back({names.back(), static_cast<int>(g), cells[b][g]});
    }
    return results::values_stats(names, groups, jobs, alpha, comparison_words(by, blocks));
}

py::dict summary_row(int block, const results::ValueStats& v) {
    py::dict row;
    row["block"] = block;
    row["group"] = v.technique;
    row["runs"] = v.values.size();
    row["mean"] = v.mean;
    row["standard_deviation"] = optional_value(v.standard_deviation);
    row["median"] = v.median;
    row["min"] = v.min;
    row["max"] = v.max;
    return row;
}

py::dict mann_whitney_row(int block, const results::PairTest& pair) {
    py::dict test;
    test["block"] = block;
    test["first"] = pair.first;
    test["second"] = pair.second;
    put_test(test, pair.result, "u");
    return test;
}

// Every block's summary rows and Mann-Whitney tests, in the report's order.
void put_blocks(py::dict& out, const std::vector<results::InstanceValues>& instances) {
    py::list summary;
    py::list mann_whitney;
    for (const results::InstanceValues& instance : instances) {
        const int b = std::stoi(instance.instance);
        for (const results::ValueStats& v : instance.techniques) summary.append(summary_row(b, v));
        for (const results::PairTest& pair : instance.mann_whitney) mann_whitney.append(mann_whitney_row(b, pair));
    }
    out["summary"] = summary;
    out["mann_whitney"] = mann_whitney;
}

py::list complete_blocks(const results::ValueComparison& c) {
    py::list complete;
    for (const std::string& name : c.instances) complete.append(std::stoi(name));
    return complete;
}

py::list wilcoxon_rows(const results::ValueComparison& c) {
    py::list wilcoxon;
    for (const results::PairTest& pair : c.wilcoxon) {
        py::dict row;
        row["first"] = pair.first;
        row["second"] = pair.second;
        put_test(row, pair.result, "statistic");
        row["p_value_holm"] = optional_value(pair.holm_p_value);
        wilcoxon.append(row);
    }
    return wilcoxon;
}

// The ranks over the complete blocks, the Friedman test and what follows it.
void put_comparison(py::dict& out, const results::ValueComparison& c) {
    std::vector<double> mean_rank;
    std::vector<int> wins;
    for (const results::RankSummary& t : c.techniques) {
        mean_rank.push_back(t.mean_rank);
        wins.push_back(t.wins);
    }
    out["complete_blocks"] = complete_blocks(c);
    out["mean_rank"] = c.instances.empty() ? py::none() : py::cast(mean_rank);
    out["wins"] = wins;
    py::dict f;
    put_test(f, c.friedman, "chi_square");
    out["friedman"] = f;
    out["critical_difference"] = optional_value(c.critical_difference);
    out["critical_difference_not_made"] =
        c.critical_difference ? py::object(py::none()) : py::object(py::str(c.why_no_critical_difference));
    out["wilcoxon"] = wilcoxon_rows(c);
}

// The report's statistics of the cells, made by the report's own code: the
// blocks stand for its instances (named by their index) and the groups for
// its techniques (their index), the reasons for a test not made worded after
// the frame's columns.
py::dict statistics(const Cells& cells, double alpha, const std::string& by, const std::string& blocks) {
    const results::ValuesStats made = stats_of(cells, alpha, by, blocks);
    py::dict out;
    put_blocks(out, made.instances);
    put_comparison(out, made.comparison);
    return out;
}

}  // namespace

void bind_compare(py::module_& m) {
    m.def(
        "_compare",
        [](const Cells& cells, double alpha, const std::string& by, const std::string& blocks) {
            for (const auto& row : cells)
                if (row.size() != cells.front().size()) throw py::value_error("every block needs a cell per group");
            if (!(alpha > 0 && alpha < 1)) throw py::value_error("alpha must lie between 0 and 1");
            return statistics(cells, alpha, by, blocks);
        },
        py::arg("cells"), py::arg("alpha"), py::arg("by"), py::arg("blocks"),
        "The report's statistics of cells[block][group], the values of each group on each block "
        "(empty where it has none), with blocks and groups by their index; varno.compare makes "
        "DataFrames of them.");
    m.def(
        "_runs_csv",
        [](const std::string& folder) {
            const results::Study study = results::read_study(results::CampaignFolder{folder}, {});
            return results::runs_csv(study);
        },
        py::arg("folder"), "The runs.csv that varno-kit report writes of a campaign folder, as text.");
    m.def(
        "_proved_values",
        [](const std::string& folder) {
            const results::Study study = results::read_study(results::CampaignFolder{folder}, {});
            py::dict proved;
            for (const auto& [name, value] : study.proved)
                proved[py::str(name)] = py::dict(py::arg("optimal") = value.optimal, py::arg("bound") = value.bound,
                                                 py::arg("cost") = value.cost ? py::object(py::int_(*value.cost))
                                                                              : py::object(py::none()));
            return proved;
        },
        py::arg("folder"),
        "What varno-exact proved about the campaign's instances (NAME.opt beside each), by NAME.");
}

}  // namespace varno::python
