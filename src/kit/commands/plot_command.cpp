// varno-kit plot: an SVG map of a solution.

#include <CLI/CLI.hpp>
#include <climits>
#include <memory>
#include <string>

#include "kit/commands/command.h"
#include "kit/commands/options.h"
#include "results/draw/solution_map.h"
#include "results/records/output.h"
#include "results/records/problem_files.h"
#include "results/records/solution_record.h"
#include "results/records/solution_source.h"

namespace varno::kit {

using namespace results;

namespace {

// Bound to the parser field by field and read when the command runs. A fleet of 0 means that -V
// was not given, which the range check keeps distinct from any value a user can enter.
struct PlotOptions {
    std::string instance;
    std::string shared;
    SolutionSource source;
    std::string output;
    int fleet = 0;
};

}  // namespace

Command add_plot_command(CLI::App& kit) {
    // Held by shared pointer because parsing and running both happen after this function returns;
    // a local object would leave the parser's references dangling.
    auto options = std::make_shared<PlotOptions>();
    CLI::App* app = kit.add_subcommand("plot", "Draw an SVG map of a solution");
    app->add_option("INSTANCE", options->instance, "The instance (.vrp)")->required();
    app->add_option("SHARED_ROUTES", options->shared, "The shared-route file the solution was made with")->required();
    // Adds SOLUTION as the third positional, after the two above; the order of these calls is the
    // order of the words on the command line.
    add_solution_source(*app, options->source);
    add_output_option(*app, options->output);
    app->add_option("-V", options->fleet, "The fleet varno ran with (its -V), when not the instance's")
        ->check(CLI::Range(1, INT_MAX));
    app->footer(
        "Draws the depot (black square), the customers in the colour of their vehicle path, each path in its\n"
        "own colour, the transfer customers as hollow diamonds tied by a dashed line to the label (S1, S2, ...)\n"
        "in the middle of the shared route that carries them, and the shared routes faint in the background. The title "
        "gives the instance, the cost\n"
        "computed with the solver's objective, and the numbers of routes, transfer customers and cars.\n"
        "Example: varno-kit plot data/A-n32-k5.vrp data/A-n32-k5_Gurobi.txt A-n32-k5-best.sol -o map.svg");
    // Load, rebuild, price, draw, write: each step needs the result of the one before, and output
    // is written last, so an exception on the way leaves none. Unlike check, this does not compare
    // the stated cost with the computed one, so a wrong stated cost still gives a map and exit
    // code 0.
    return {app, [options] {
                const std::unique_ptr<ProblemFiles> files =
                    load_problem(options->instance, options->shared, options->fleet);
                const Problem problem = files->problem();
                const SolutionRecord record(problem, read_stated_solution(options->source, options->shared));
                // The same problem and record go to both price and the drawing, so the figures in
                // the title belong to the paths on the map.
                write_output(options->output,
                             draw_solution_map(problem, files->instance_file.name, record, price(problem, record)));
                return 0;
            }};
}

}  // namespace varno::kit
