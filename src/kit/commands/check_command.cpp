// varno-kit check: prices a solution from scratch with the solver's own
// objective and says whether its stated cost holds.

#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/commands/command.h"
#include "kit/commands/options.h"
#include "results/records/output.h"
#include "results/records/problem_files.h"
#include "results/records/solution_record.h"
#include "results/records/solution_source.h"

namespace varno::kit {

using namespace results;

namespace {

// The parser fills these fields in by reference during parsing, and check reads them only
// afterwards, so the object has to outlive the function that registers the options.
struct CheckOptions {
    std::string instance;
    std::string shared;
    SolutionSource source;
    std::string output;
    // 0 stands for "no -V given". The option's range check starts at 1, so a user cannot enter 0
    // by hand.
    int fleet = 0;
};

// What check hands back: text is the whole report, while failures alone decides the verdict and
// the exit code. An empty failures means the solution passed, even when text carries overload or
// residual warnings.
struct Report {
    std::string text;
    std::vector<std::string> failures;
};

// Appends one line, with the label and its colon padded to 20 characters so that the values line
// up. "Instance:" has 9 characters and gets 11 spaces; an empty label gives 20 spaces, which sets
// a continuation line under the value above. resize also cuts, so a label may have at most 19
// characters, or 18 to keep a space before the value.
void row(std::string& out, const std::string& label, const std::string& value) {
    std::string padded = label.empty() ? std::string() : label + ":";
    padded.resize(20, ' ');
    out += padded + value + "\n";
}

// Only 1 takes the bare word: "1 route", but "0 routes" and "2 routes". The word must be one that
// forms its plural with a plain s.
std::string plural(long count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Loads the problem, rebuilds the record from the stated solution and prices that record, then
// writes the report from the results. The stated figures are used only for display and comparison,
// never as input to the sums printed here.
Report check(const CheckOptions& options) {
    const std::unique_ptr<ProblemFiles> files = load_problem(options.instance, options.shared, options.fleet);
    const Problem problem = files->problem();
    const StatedSolution stated = read_stated_solution(options.source, options.shared);
    const SolutionRecord record(problem, stated);
    const Pricing p = price(problem, record);

    Report report;
    std::string& out = report.text;
    // One is taken off customers_num because it counts the depot as well: a value of 32 is
    // reported as 31 customers.
    row(out, "Instance",
        files->instance_file.name + " (" + options.instance + "): " + plural(problem.customers_num - 1, "customer") +
            ", " + plural(problem.vehicles_num, "vehicle") + " of capacity " + std::to_string(problem.capacity));
    row(out, "Shared routes", options.shared + ": " + plural(files->shared.route_count, "route"));
    row(out, "Solution",
        stated.form == StatedSolution::Form::cvrplib
            ? stated.path + " (CVRPLIB solution)"
            : stated.path + " line " + std::to_string(stated.cost_line) + " (summary line)");
    out += "\n";
    // Routes are indexed from 0 but shown from 1, as shared routes are in the warnings below.
    for (std::size_t r = 0; r < p.routes.size(); ++r) {
        const RoutePrice& route = p.routes[r];
        std::string text = "Route #" + std::to_string(r + 1) + ": ";
        if (route.path_customers == 0) {
            text += "empty";
        } else {
            text += plural(route.path_customers, "customer") + ", length " + std::to_string(route.length) + ", load " +
                    std::to_string(route.load) + " of " + std::to_string(problem.capacity);
            // A load equal to the capacity still fits: with capacity 100, a load of 100 is printed
            // plain and 101 is marked overloaded.
            if (route.load > problem.capacity) text += ", overloaded";
        }
        out += text + "\n";
    }
    out += "\n";
    row(out, "Route lengths", std::to_string(p.route_lengths));
    // The cast comes before the multiplication, so the product is formed in long long: 50000 x
    // 50000 = 2500000000 would not fit in a 32-bit int.
    std::string cars = std::to_string(p.transfer_cars) + " x " + std::to_string(p.car_price) + " = " +
                       std::to_string(static_cast<long long>(p.transfer_cars) * p.car_price) + " (" +
                       plural(p.transfer_customers, "transfer customer") + ", demand " +
                       std::to_string(p.transferred_demand) + ")";
    // A differing stated car count is shown in this row only. It is not added to failures, so it
    // does not fail the check by itself.
    if (stated.transfer_cars && *stated.transfer_cars != p.transfer_cars)
        cars += ", stated " + std::to_string(*stated.transfer_cars);
    row(out, "Transfer cars", cars);
    row(out, "Overload penalty", std::to_string(p.overload_penalty));
    row(out, "Computed cost", std::to_string(p.cost));
    row(out, "Stated cost", stated.cost ? std::to_string(*stated.cost) : "none");
    row(out, "Feasible", p.feasible ? "yes" : "no (a route is overloaded)");
    // Shortfalls give warnings in the text and nothing more; like an overloaded route, they stay
    // out of failures.
    if (p.shortfalls.empty()) {
        row(out, "Shared residuals", "cover the transferred demand");
    } else {
        row(out, "Shared residuals", "do not cover the transferred demand");
        for (const SharedShortfall& s : p.shortfalls)
            row(out, "",
                "WARNING: shared route #" + std::to_string(s.route + 1) + " carries " + std::to_string(s.transferred) +
                    " transferred, over its residual " + std::to_string(s.residual));
    }
    // A reference into record, which lives until the function returns. The report gets its own
    // copy below, because it outlives record.
    const std::vector<std::string>& coverage = record.coverage_problems();
    row(out, "Served once", coverage.empty() ? "every customer" : "no");
    for (const std::string& problem_text : coverage) row(out, "", problem_text);

    // Coverage problems go in first and the cost reason is appended after them, so the verdict and
    // the stderr message list them in that order.
    report.failures = coverage;
    // A missing cost counts as a failure of its own. Testing for it first also means the optional
    // is dereferenced only when it holds a value. The comparison is exact, with no tolerance.
    if (!stated.cost)
        report.failures.push_back("the solution states no cost");
    else if (*stated.cost != p.cost)
        report.failures.push_back("stated cost " + std::to_string(*stated.cost) + " differs from the computed cost " +
                                  std::to_string(p.cost));
    // The separator goes before every reason but the first, so two reasons read "FAILED: a; b".
    std::string verdict = report.failures.empty() ? "OK" : "FAILED: ";
    for (std::size_t k = 0; k < report.failures.size(); ++k) verdict += (k ? "; " : "") + report.failures[k];
    row(out, "Result", verdict);
    return report;
}

}  // namespace

Command add_check_command(CLI::App& kit) {
    // Shared ownership keeps the options alive after this function returns: the parser holds
    // references to the fields, and the run function below holds a copy of the pointer.
    auto options = std::make_shared<CheckOptions>();
    CLI::App* app = kit.add_subcommand("check", "Price a solution from scratch and check its stated cost");
    app->add_option("INSTANCE", options->instance, "The instance (.vrp)")->required();
    app->add_option("SHARED_ROUTES", options->shared, "The shared-route file the solution was made with")->required();
    // Positionals are filled in the order they are added, so SOLUTION has to be registered after
    // INSTANCE and SHARED_ROUTES to be the third word.
    add_solution_source(*app, options->source);
    add_output_option(*app, options->output);
    app->add_option("-V", options->fleet, "The fleet varno ran with (its -V), when not the instance's")
        ->check(CLI::Range(1, INT_MAX));
    app->footer(
        "Builds the solver's solution record from the file and prices it with the solver's objective: route\n"
        "lengths, transfer cars x the transfer-car price, the overload penalty; reports feasibility and warns\n"
        "where a shared route's residual does not cover the demand transferred through it.\n"
        "Exit code 0 when the stated cost equals the computed one and every customer is served exactly once;\n"
        "1 otherwise, with the reason. Infeasibility and the residual warning are reported but do not change\n"
        "the exit code by themselves.\n"
        "Example: varno-kit check data/A-n32-k5.vrp data/A-n32-k5_Gurobi.txt A-n32-k5-best.sol");
    // The report is written before the verdict is acted on, so a failed check still leaves its
    // full report. The reasons are then repeated on stderr, where they show even if the report
    // went to a file.
    return {app, [options] {
                const Report report = check(*options);
                write_output(options->output, report.text);
                if (report.failures.empty()) return 0;
                std::string reasons;
                for (std::size_t k = 0; k < report.failures.size(); ++k)
                    reasons += (k ? "; " : "") + report.failures[k];
                std::fprintf(stderr, "varno-kit: check failed: %s\n", reasons.c_str());
                return 1;
            }};
}

}  // namespace varno::kit
