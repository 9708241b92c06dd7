// varno-kit shared: the shared-route file of an instance, made from a
// CVRPLIB solution, so that any CVRPLIB instance can be run.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "kit/commands/command.h"
#include "kit/commands/options.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/problem_files.h"

namespace varno::kit {

using namespace results;

namespace {

// Turns a CVRPLIB solution into the shared-route text, checking it against the instance on the
// way. The callback loads the instance, reads the solution and passes both to shared_routes_text,
// which either returns the complete text or throws InputError. Only then is write_output called,
// so a refused solution writes nothing. The run-job and verify commands start this subcommand as a
// child process when a job's source is a .sol file.
struct SharedOptions {
    std::string instance;
    std::string solution;
    std::string output;
};

// Puts the separator before each number but the first: 3 and 7 give "3, 7", and an empty list
// gives an empty text.
std::string customer_list_text(const std::vector<int>& customers) {
    std::string text;
    for (std::size_t k = 0; k < customers.size(); ++k) text += (k ? ", " : "") + std::to_string(customers[k]);
    return text;
}

// The file as varno's shared-route reader takes it: the route count, one
// line "0 c1 ... ck 0" per route, then each route's residual capacity.
std::string shared_routes_text(const InstanceFile& file, const StatedSolution& solution) {
    const Instance& instance = file.instance;
    // The count includes the depot, which is number 0, so customers run from 1 to n-1. With n = 32
    // the last one is 31.
    const int n = instance.header.customers_num;
    const int capacity = instance.header.capacity;
    if (solution.routes.empty())
        throw InputError(solution.path, 0, "no Route lines: a shared-route file needs at least one route");

    // Indexed by customer number: the line of the route that names the customer, or 0 while none
    // has. This relies on route lines being numbered from 1. Slot 0, the depot's, is not used.
    std::vector<long> first_line(static_cast<std::size_t>(n), 0);
    std::string routes;
    // Kept apart from the routes because the format wants every route line before the first
    // residual; both grow in the same order, so the two blocks match route by route.
    std::string residuals;
    int k = 0;
    for (const StatedRoute& route : solution.routes) {
        ++k;
        long load = 0;
        routes += "0";
        for (int c : route.customers) {
            // Must come before the two lookups below, which use c as an index without a check of
            // their own.
            if (c < 1 || c >= n)
                throw InputError(solution.path, route.line,
                                 "customer " + std::to_string(c) + " is outside 1.." + std::to_string(n - 1));
            long& seen = first_line[static_cast<std::size_t>(c)];
            // The entry is set as soon as a customer is met, so a repeat within one route is
            // caught as well as one in a later route.
            if (seen != 0)
                throw InputError(
                    solution.path, route.line,
                    "customer " + std::to_string(c) + " is named twice (first on line " + std::to_string(seen) + ")");
            seen = route.line;
            load += instance.customers[static_cast<std::size_t>(c)].demand;
            (routes += ' ') += std::to_string(c);
        }
        // Customers 5 and 3 with demands 10 and 20 under capacity 100 give the line "0 5 3 0" and
        // the residual 70. A route without customers gives "0 0" and the full capacity.
        routes += " 0\n";
        // A load equal to the capacity is accepted and leaves a residual of 0, so no residual
        // written is negative.
        if (load > capacity)
            throw InputError(solution.path, route.line,
                             "route #" + std::to_string(k) + " carries " + std::to_string(load) +
                                 ", over the capacity " + std::to_string(capacity));
        residuals += std::to_string(capacity - load) + "\n";
    }
    std::vector<int> missing;
    // Starts at 1, since the depot's slot is still 0 and would be taken for a missing customer.
    // All missing customers are gathered first so that one message names them together.
    for (int c = 1; c < n; ++c)
        if (first_line[static_cast<std::size_t>(c)] == 0) missing.push_back(c);
    if (missing.size() == 1)
        throw InputError(solution.path, 0, "customer " + customer_list_text(missing) + " is in no route");
    if (!missing.empty())
        throw InputError(solution.path, 0, "customers " + customer_list_text(missing) + " are in no route");
    return std::to_string(solution.routes.size()) + "\n" + routes + residuals;
}

}  // namespace

Command add_shared_command(CLI::App& kit) {
    auto options = std::make_shared<SharedOptions>();
    CLI::App* app = kit.add_subcommand("shared", "Make the shared-route file of an instance from a CVRPLIB solution");
    app->add_option("INSTANCE", options->instance, "The instance (.vrp)")->required();
    app->add_option("SOLUTION", options->solution,
                    "A CVRPLIB solution of it: 'Route #k: c1 c2 ...' lines (customers from 1, no depot); other lines "
                    "are ignored")
        ->required();
    add_output_option(*app, options->output);
    app->footer(
        "Writes the route count, one line '0 c1 ... ck 0' per route, and one line per route with its residual\n"
        "capacity (CAPACITY minus the demand of its customers): the file varno takes with -F.\n"
        "Refused: a customer named twice or not at all, a number outside 1..n-1, a route over capacity,\n"
        "a solution without routes.\n"
        "Example: varno-kit shared data/A-n32-k5.vrp data/A-n32-k5.sol -o A-n32-k5_Gurobi.txt");
    return {app, [options] {
                const InstanceFile file = load_instance(options->instance);
                write_output(options->output, shared_routes_text(file, read_cvrplib_solution(options->solution)));
                return 0;
            }};
}

}  // namespace varno::kit
