// varno-kit sol: the best solution of a summary line as a CVRPLIB solution,
// the format other routing tools read.

#include <CLI/CLI.hpp>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "input/names.h"
#include "kit/commands/command.h"
#include "kit/commands/options.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/problem_files.h"
#include "results/records/solution_record.h"
#include "results/records/summary_line.h"
#include "results/records/trace_file.h"

namespace varno::kit {

using namespace results;

namespace {

// Takes one summary line, checks it against the instance and renders its best solution as CVRPLIB
// text. sol_text loads the problem, finds the line, and then compares route count, customer
// coverage and cost in that order. A mismatch throws InputError, and the callback calls
// write_output only with a finished text, so a refused line leaves no new output.
struct SolOptions {
    std::string instance;
    std::string shared;
    // Set before the option is registered, so capture_default_str can show it in the help.
    std::string summary = default_summary_path;
    std::string output;
    // 0 means that -V was not given; the option itself accepts only values from 1, so the two
    // cases cannot be confused.
    int fleet = 0;
};

std::string sol_text(const SolOptions& options) {
    const std::unique_ptr<ProblemFiles> files = load_problem(options.instance, options.shared, options.fleet);
    const Problem problem = files->problem();
    refuse_trace_file(options.summary);
    // The label to look for comes from the shared-route path, not from the instance, so a renamed
    // copy of that file would look for a different line.
    const SummaryLine line = find_summary_line(options.summary, derive_fixedfilename(options.shared));
    const StatedSolution& stated = line.solution;
    // The position that each of the three refusals below reports, so that the message leads to the
    // offending summary line.
    const long at = stated.cost_line;
    // The count must match exactly, in both directions: 5 routes for 6 vehicles are refused, as
    // are 7. A run made with another fleet therefore needs the same -V here.
    if (static_cast<int>(stated.routes.size()) != problem.vehicles_num)
        throw InputError(options.summary, at,
                         "the line has " + std::to_string(stated.routes.size()) + " routes, the instance " +
                             std::to_string(problem.vehicles_num) + " vehicles");
    const SolutionRecord record(problem, stated);
    // An empty coverage text means that there is nothing to object to; otherwise it becomes the
    // end of the message.
    if (const std::string coverage = record.coverage_summary(); !coverage.empty())
        throw InputError(options.summary, at, "the line disagrees with the instance: " + coverage);
    // The cost is worked out again from the instance and the routes, which also catches a summary
    // line paired with the wrong instance when the route count and customers happen to fit.
    const Pricing pricing = price(problem, record);
    // Compared without a tolerance: a stated 784 against a computed 785 is refused.
    if (*stated.cost != pricing.cost)
        throw InputError(options.summary, at,
                         "the line disagrees with the instance: it states cost " + std::to_string(*stated.cost) +
                             ", the instance prices its routes at " + std::to_string(pricing.cost));
    return cvrplib_text(record, pricing, problem.customers_num);
}

}  // namespace

Command add_sol_command(CLI::App& kit) {
    auto options = std::make_shared<SolOptions>();
    CLI::App* app = kit.add_subcommand("sol", "Write the best solution of a summary line as a CVRPLIB solution");
    app->add_option("INSTANCE", options->instance, "The instance (.vrp)")->required();
    app->add_option("SHARED_ROUTES", options->shared,
                    "The shared-route file of the invocation; its name labels the summary line, as varno derives it")
        ->required();
    app->add_option("SUMMARY_CSV", options->summary, "The summary file varno appends to")->capture_default_str();
    add_output_option(*app, options->output);
    // The lower bound of 1 keeps 0 free as the mark of an option not given.
    app->add_option("-V", options->fleet, "The fleet varno ran with (its -V), when not the instance's")
        ->check(CLI::Range(1, INT_MAX));
    app->footer(
        "Takes the last line of SUMMARY_CSV labelled NAME(SA), NAME being the shared-route file's name after its\n"
        "last '/' and before '_Gurobi.txt'. Writes 'Route #k: ...' for every vehicle route with a non-empty path\n"
        "(transfer customers left out), 'Cost N', 'Transfer customers: a b c' and 'Transfer cars: N'.\n"
        "Refused: no such line, or a line whose routes and cost disagree with the instance.\n"
        "Example: varno-kit sol data/A-n32-k5.vrp data/A-n32-k5_Gurobi.txt -o A-n32-k5-best.sol");
    return {app, [options] {
                write_output(options->output, sol_text(*options));
                return 0;
            }};
}

}  // namespace varno::kit
