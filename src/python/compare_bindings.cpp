// The study report's statistics for any table of runs, and a campaign's runs
// as its report's runs.csv has them: the kit's own code, so that a notebook
// and varno-kit report give the same figures. The package's compare and
// read_study make DataFrames of what these return.

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/campaign/jobs.h"
#include "kit/report/runs_csv.h"
#include "kit/report/statistics.h"
#include "kit/report/study.h"
#include "python/bindings.h"

namespace varno::python {

namespace {

using Values = std::vector<double>;
// cells[b][g]: the values of group g on block b; empty where it has none.
using Cells = std::vector<std::vector<Values>>;

py::object optional_value(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::none(); }

// A test as the report writes it: its figures, or why it was not made.
void put_test(py::dict& row, const kit::TestResult& test, const char* statistic) {
    row[statistic] = test.made() ? py::object(py::float_(test.statistic)) : py::none();
    row["p_value"] = test.made() ? py::object(py::float_(test.p_value)) : py::none();
    row["not_made"] = test.made() ? py::object(py::none()) : py::object(py::str(test.why_not));
}

double mean_of(const Values& v) {
    double sum = 0;
    for (const double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

// Per block and group, what the report's per-instance table shows of a
// technique's runs.
py::list summaries(const Cells& cells) {
    py::list rows;
    for (std::size_t b = 0; b < cells.size(); ++b) {
        for (std::size_t g = 0; g < cells[b].size(); ++g) {
            const Values& v = cells[b][g];
            if (v.empty()) continue;
            const double n = static_cast<double>(v.size());
            const double mean = mean_of(v);
            std::optional<double> sd;
            if (v.size() > 1) {
                double squares = 0;
                for (const double x : v) squares += (x - mean) * (x - mean);
                sd = std::sqrt(squares / (n - 1));
            }
            Values sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t half = sorted.size() / 2;
            py::dict row;
            row["block"] = b;
            row["group"] = g;
            row["runs"] = v.size();
            row["mean"] = mean;
            row["standard_deviation"] = optional_value(sd);
            row["median"] = sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
            row["min"] = sorted.front();
            row["max"] = sorted.back();
            rows.append(row);
        }
    }
    return rows;
}

// Every pair of the groups a block has, in their order.
py::list mann_whitney_pairs(const Cells& cells) {
    py::list rows;
    for (std::size_t b = 0; b < cells.size(); ++b) {
        const std::vector<Values>& row = cells[b];
        for (std::size_t first = 0; first < row.size(); ++first) {
            if (row[first].empty()) continue;
            for (std::size_t second = first + 1; second < row.size(); ++second) {
                if (row[second].empty()) continue;
                py::dict test;
                test["block"] = b;
                test["first"] = first;
                test["second"] = second;
                put_test(test, kit::mann_whitney_u(row[first], row[second]), "u");
                rows.append(test);
            }
        }
    }
    return rows;
}

// The comparison over the blocks that have every group, made of their mean
// values as the report's is made of the mean costs: mean ranks (1 the
// lowest), wins, Friedman, Nemenyi's critical difference and Wilcoxon's
// pairs with Holm's adjustment, under the report's rules of when each is
// made.
py::dict comparison(const Cells& cells, double alpha, const std::string& by, const std::string& blocks) {
    const std::size_t k = cells.empty() ? 0 : cells.front().size();
    std::vector<Values> means;
    py::list complete;
    for (std::size_t b = 0; b < cells.size(); ++b) {
        const bool whole = std::none_of(cells[b].begin(), cells[b].end(), [](const Values& v) { return v.empty(); });
        if (!whole) continue;
        complete.append(b);
        Values row;
        for (const Values& v : cells[b]) row.push_back(mean_of(v));
        means.push_back(row);
    }
    const int n = static_cast<int>(means.size());
    const std::string too_few_blocks = "needs two " + blocks + " values or more with every " + by;

    Values mean_rank(k, 0.0);
    std::vector<int> wins(k, 0);
    for (const Values& row : means) {
        const Values ranks = kit::average_ranks(row);
        const double lowest = *std::min_element(row.begin(), row.end());
        for (std::size_t j = 0; j < k; ++j) {
            mean_rank[j] += ranks[j] / n;
            wins[j] += row[j] == lowest ? 1 : 0;
        }
    }

    kit::TestResult friedman;
    if (k < 3)
        friedman.why_not = "needs three " + by + " values or more";
    else if (n < 2)
        friedman.why_not = too_few_blocks;
    else
        friedman = kit::friedman_chi_square(means);

    std::optional<double> critical;
    std::string why_no_critical;
    if (k < 2)
        why_no_critical = "needs two " + by + " values or more";
    else if (n < 2)
        why_no_critical = too_few_blocks;
    else
        critical = kit::nemenyi_critical_difference(alpha, static_cast<int>(k), n);

    std::vector<kit::TestResult> pairs;
    std::vector<std::pair<std::size_t, std::size_t>> which;
    Values made;
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = a + 1; b < k; ++b) {
            Values x;
            Values y;
            for (const Values& row : means) {
                x.push_back(row[a]);
                y.push_back(row[b]);
            }
            kit::TestResult test = kit::wilcoxon_signed_rank(x, y);
            if (n < 2) test = {0, 0, too_few_blocks};
            if (test.made()) made.push_back(test.p_value);
            pairs.push_back(test);
            which.emplace_back(a, b);
        }
    }
    const Values adjusted = kit::holm_adjusted(made);
    py::list wilcoxon;
    std::size_t next = 0;
    for (std::size_t t = 0; t < pairs.size(); ++t) {
        py::dict row;
        row["first"] = which[t].first;
        row["second"] = which[t].second;
        put_test(row, pairs[t], "statistic");
        row["p_value_holm"] = pairs[t].made() ? py::object(py::float_(adjusted[next++])) : py::none();
        wilcoxon.append(row);
    }

    py::dict out;
    out["complete_blocks"] = complete;
    out["mean_rank"] = n > 0 ? py::cast(mean_rank) : py::none();
    out["wins"] = wins;
    py::dict f;
    put_test(f, friedman, "chi_square");
    out["friedman"] = f;
    out["critical_difference"] = optional_value(critical);
    out["critical_difference_not_made"] = critical ? py::object(py::none()) : py::object(py::str(why_no_critical));
    out["wilcoxon"] = wilcoxon;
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
            py::dict out = comparison(cells, alpha, by, blocks);
            out["summary"] = summaries(cells);
            out["mann_whitney"] = mann_whitney_pairs(cells);
            return out;
        },
        py::arg("cells"), py::arg("alpha"), py::arg("by"), py::arg("blocks"),
        "The report's statistics of cells[block][group], the values of each group on each block "
        "(empty where it has none), with blocks and groups by their index; varno.compare makes "
        "DataFrames of them.");
    m.def(
        "_runs_csv",
        [](const std::string& folder) {
            const kit::Study study = kit::read_study(kit::CampaignFolder{folder}, {});
            return kit::runs_csv(study);
        },
        py::arg("folder"), "The runs.csv that varno-kit report writes of a campaign folder, as text.");
}

}  // namespace varno::python
