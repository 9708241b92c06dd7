// varno-kit instance: a CVRPLIB CVRP instance as the field's tools write it
// (its keys in any order, keys the program does not know) rewritten into the
// layout the program's instance reader takes, whose header lines stand in
// fixed places.

#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "kit/commands/command.h"
#include "kit/commands/options.h"
#include "results/records/cvrplib_instance.h"
#include "results/records/input_error.h"
#include "results/records/output.h"

namespace varno::kit {

using namespace results;

namespace {

struct InstanceOptions {
    std::string input;
    std::string output;
    int fleet = 0;
};

std::string rewritten(const InstanceOptions& options) {
    const CvrplibInstance instance = read_cvrplib_instance(options.input);
    std::optional<int> fleet = fleet_of(instance);
    if (options.fleet > 0) fleet = options.fleet;
    if (!fleet)
        throw InputError(options.input, 0,
                         "the instance gives no fleet (no VEHICLES, no 'No of trucks' in its COMMENT, no -kK in its "
                         "NAME): give it with -V");
    // varno reads the best value as an int: one beyond it is left out (0, as
    // for none) rather than written for varno to misread.
    long long best = best_value_of(instance);
    if (best > INT_MAX) {
        std::fprintf(stderr, "varno-kit: %s: the COMMENT's best value %lld is more than varno reads (%d): left out\n",
                     options.input.c_str(), best, INT_MAX);
        best = 0;
    }
    return program_instance_text(instance, *fleet, best);
}

}  // namespace

Command add_instance_command(CLI::App& kit) {
    auto options = std::make_shared<InstanceOptions>();
    CLI::App* app = kit.add_subcommand("instance", "Rewrite a CVRPLIB CVRP instance into the layout varno reads");
    app->add_option("IN", options->input, "The instance (.vrp), as vrplib and the CVRPLIB sets write one")->required();
    add_output_option(*app, options->output);
    app->add_option("-V", options->fleet, "The fleet, in place of the instance's")->check(CLI::Range(1, INT_MAX));
    app->footer(
        "Reads the keys in any order (NAME, COMMENT, TYPE, DIMENSION, EDGE_WEIGHT_TYPE, CAPACITY, VEHICLES; others\n"
        "are passed over) and the sections NODE_COORD_SECTION, DEMAND_SECTION and DEPOT_SECTION, and writes the\n"
        "seven header lines in the order varno reads them, the fleet and the best known value in the COMMENT\n"
        "line, the coordinates as written. The fleet: -V, else VEHICLES, else the COMMENT's 'No of trucks', else\n"
        "the k of the NAME. Refused: a TYPE other than CVRP, distances other than EUC_2D (an EXPLICIT matrix goes\n"
        "through Python: varno.Problem.from_vrplib), a depot other than node 1, a DIMENSION above 32769, a node\n"
        "without coordinates or demand.\n"
        "Example: varno-kit instance X-n101-k25.vrp -V 26 -o X-n101-k25-varno.vrp");
    return {app, [options] {
                write_output(options->output, rewritten(*options));
                return 0;
            }};
}

}  // namespace varno::kit
