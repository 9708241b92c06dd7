/*
 * Prices a solution given as Python values, and reads a solution file into such values. evaluate
 * flattens the transfer customers into one list, builds a record from it and the routes, refuses a
 * record that does not cover the customers, and only then prices it. The numbers are copied into
 * an Evaluation, which refers to neither the problem nor the record. read_solution gives a dict
 * whose routes and transfer customers can be handed to evaluate as they are. The result class is
 * registered before the functions, so that the signature Python shows for evaluate can name it.
 */
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <string_view>
#include <utility>

#include <string>
#include <vector>

#include "python/bindings.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/input_error.h"
#include "results/records/solution_record.h"
#include "results/records/text_lines.h"

namespace varno::python {

namespace {

// The two per-route vectors are filled in one loop over the priced routes, and the two
// per-shared-route vectors in another, so an index means the same route in both vectors of a pair.
struct Evaluation {
    int cost = 0;
    bool feasible = false;
    int transfer_cars = 0;
    std::vector<int> route_loads;
    std::vector<int> route_distances;
    // Per shared route: the demand transferred through it and what is left of its residual
    // (negative when the transfers exceed it). The cost and feasible ignore them, as the
    // solver's objective does; within_residuals tells whether the solution keeps them all.
    std::vector<int> shared_transferred;
    // For shared route k, shared_transferred[k] + shared_left[k] is its residual: with a residual
    // of 30 and 35 transferred, left is -5.
    std::vector<int> shared_left;
    bool within_residuals = true;
};

// The transfer customers as a list, or as a mapping of each to the shared
// route it is carried by (as Run.transfer_shared_routes gives them), which
// must be the route the problem's shared routes give it.
std::vector<int> transfer_list(const Problem& p, const py::object& given) {
    // A dict is recognised without the import; other mappings are found through collections.abc.
    // What is neither is cast to a list of ints, which states no shared route and so has none to
    // compare.
    if (!py::isinstance<py::dict>(given) &&
        !py::isinstance(given, py::module_::import("collections.abc").attr("Mapping")))
        return given.cast<std::vector<int>>();
    std::vector<int> out;
    for (const auto item : given.attr("items")()) {
        std::pair<int, int> pair;
        try {
            // An item that is not a pair of ints makes the cast throw. The handler turns that into
            // a TypeError that shows the item, since the cast's own message would not say which
            // argument was wrong.
            pair = item.cast<std::pair<int, int>>();
        } catch (const py::cast_error&) {
            throw py::type_error("transfer_customers: a mapping of each transfer customer (an int) to its shared "
                                 "route (an int), not " +
                                 std::string(py::repr(item)));
        }
        const auto [c, route] = pair;
        // The range test guards the index into customer_route. A number outside 1..customers_num -
        // 1 is not refused here but passed on in the list, and so is a customer on no shared
        // route. Example: {7: 2} while customer_route[7] is 0 raises "transfer customer 7 is on
        // shared route 0, not 2".
        if (c >= 1 && c < p.customers_num) {
            const int carried_by = p.shared->customer_route[static_cast<std::size_t>(c)];
            if (carried_by != SharedRoutes::no_route && carried_by != route)
                throw results::InputError("solution", 0,
                                          "transfer customer " + std::to_string(c) + " is on shared route " +
                                              std::to_string(carried_by) + ", not " + std::to_string(route));
        }
        // Only the customer goes on: the route stated for it was needed for the comparison alone,
        // because the problem itself fixes which shared route carries a customer.
        out.push_back(c);
    }
    return out;
}

// The binding refuses None for problem, so the pointer can be dereferenced at once. transfer_list
// runs first, so a contradicting mapping is reported before the routes are looked at.
Evaluation evaluate(const ProblemPointer& problem, const std::vector<std::vector<int>>& routes,
                    const py::object& transfers) {
    const Problem& p = problem->problem;
    const std::vector<int> transfer_customers = transfer_list(p, transfers);
    const results::SolutionRecord record(
        p, results::solution_of_values(routes, transfer_customers, p.vehicles_num, "solution"));
    // An empty summary means that there is nothing to report. This has to come before the pricing,
    // or a solution that leaves out a customer would be given a cost as if it were complete.
    if (const std::string coverage = record.coverage_summary(); !coverage.empty())
        throw results::InputError("solution", 0, coverage);
    const results::Pricing pricing = results::price(p, record);
    Evaluation e;
    e.cost = pricing.cost;
    e.feasible = pricing.feasible;
    e.transfer_cars = pricing.transfer_cars;
    for (const results::RoutePrice& route : pricing.routes) {
        e.route_loads.push_back(route.load);
        e.route_distances.push_back(route.length);
    }
    const std::vector<int>& residuals = p.shared->route_residual;
    // The record holds what is left of a residual, so the transferred demand is the difference: a
    // residual of 40 with 15 left gives 25 transferred. A residual used up exactly leaves 0 and
    // still counts as kept; only a negative remainder clears within_residuals.
    for (int k = 0; k < p.shared->route_count; ++k) {
        const int left = record.solution().shared_residual[k];
        e.shared_transferred.push_back(residuals[k] - left);
        e.shared_left.push_back(left);
        if (left < 0) e.within_residuals = false;
    }
    return e;
}

// The state is positional: evaluation_of_state reads the same eight values by index, so a field
// added or moved here must be added or moved there, and the length it tests changed too.
py::tuple evaluation_state(const Evaluation& e) {
    return py::make_tuple(e.cost, e.feasible, e.transfer_cars, e.route_loads, e.route_distances, e.shared_transferred,
                          e.shared_left, e.within_residuals);
}

Evaluation evaluation_of_state(const py::tuple& state) {
    // The length is tested before an element is read, so a tuple of another layout gives a
    // ValueError rather than an index error halfway through.
    if (state.size() != 8) throw py::value_error("not the state of a pickled Evaluation");
    Evaluation e;
    e.cost = state[0].cast<int>();
    e.feasible = state[1].cast<bool>();
    e.transfer_cars = state[2].cast<int>();
    e.route_loads = state[3].cast<std::vector<int>>();
    e.route_distances = state[4].cast<std::vector<int>>();
    e.shared_transferred = state[5].cast<std::vector<int>>();
    e.shared_left = state[6].cast<std::vector<int>>();
    e.within_residuals = state[7].cast<bool>();
    return e;
}

// The booleans are spelled as Python spells them, and the per-route lists are left out, so the
// text stays one short line whatever the number of routes.
std::string evaluation_repr(const Evaluation& e) {
    return "Evaluation(cost=" + std::to_string(e.cost) + ", feasible=" + (e.feasible ? "True" : "False") +
           ", transfer_cars=" + std::to_string(e.transfer_cars) + ")";
}

// The fields have no setter. A vector field is converted to a new Python list at each access, so
// changing that list leaves the Evaluation as it was.
void bind_evaluation(py::module_& m) {
    py::class_<Evaluation>(m, "Evaluation", "A solution priced with the solver's own objective.")
        .def_readonly("cost", &Evaluation::cost,
                      "Route lengths + transfer cars x their price + 100 while a route is overloaded.")
        .def_readonly("feasible", &Evaluation::feasible, "Whether no route is overloaded.")
        .def_readonly("transfer_cars", &Evaluation::transfer_cars, "Transfer cars that carry the transferred demand.")
        .def_readonly("route_loads", &Evaluation::route_loads,
                      "The load of every vehicle route (transfer customers left out), one per vehicle.")
        .def_readonly("route_distances", &Evaluation::route_distances,
                      "The length of every vehicle route's path, depot to depot (0 for an empty one), one per\n"
                      "vehicle.")
        .def_readonly("shared_transferred", &Evaluation::shared_transferred,
                      "The demand transferred through every shared route, one per shared route.")
        .def_readonly("shared_left", &Evaluation::shared_left,
                      "What is left of every shared route's residual after its transfers; negative where\n"
                      "they exceed it.")
        .def_readonly("within_residuals", &Evaluation::within_residuals,
                      "Whether every shared route's residual covers the demand transferred through it\n"
                      "(cost and feasible do not look at it; the search keeps it).")
        .def(py::pickle(&evaluation_state, &evaluation_of_state))
        .def("__repr__", &evaluation_repr);
}

// Opened by Python first, so that a file that cannot be opened raises what open
// raises; then read as varno-kit reads it, in blocks, so that a line without end
// (a device) is refused rather than read into memory.
py::dict read_solution(const std::filesystem::path& path) {
    // This handle is opened only for the error it may raise and is closed at once; the content
    // comes from read_lines, which is given the path again.
    py::module_::import("builtins").attr("open")(path, "rb").attr("close")();
    const std::vector<std::string> lines = results::read_lines(path.string());
    const results::StatedSolution stated = results::parse_cvrplib_solution(lines, path.string());
    py::list routes;
    for (const results::StatedRoute& route : stated.routes) routes.append(py::cast(route.customers));
    py::dict out;
    out["routes"] = routes;
    // The optional is tested, not the number in it, so a stated cost of 0 comes out as 0 and only
    // an absent one as None. The same holds for transfer_cars below.
    out["cost"] = stated.cost ? py::object(py::int_(*stated.cost)) : py::object(py::none());
    out["transfer_customers"] = stated.transfer_customers;
    out["transfer_cars"] = stated.transfer_cars ? py::object(py::int_(*stated.transfer_cars)) : py::none();
    return out;
}

constexpr const char* read_solution_doc =
    R"(Read a CVRPLIB solution file (.sol) as varno-kit reads one: a dict with routes (the customers
of each "Route #k" line, the depot left out), cost (None when the file gives none) and, from the
lines varno-kit sol and Run.write_sol add, transfer_customers (empty when none) and transfer_cars
(None when none). evaluate(problem, s["routes"], s["transfer_customers"]) prices it. A line it
cannot read raises InputError naming the line.)";

constexpr const char* evaluate_doc =
    R"(Price a solution with the solver's own evaluation.

routes: the customers of each vehicle route (at most one route per vehicle; missing ones are
empty), either as Run.routes gives them, each transfer customer standing in the route that
stores it, or as Run.paths gives them, the paths without the transfer customers (as a CVRPLIB
solution lists them); transfer_customers: the customers served through the shared routes, a
list, or a mapping of each to its shared route as Run.transfer_shared_routes gives it (a route
other than the one the problem's shared routes give it raises InputError). Both forms of a run
price the same: evaluate(p, run.routes, run.transfer_customers) and evaluate(p, run.paths,
run.transfer_shared_routes) cost run.cost. A customer that is in a route and not among
transfer_customers is on that route's path: Run.routes without the transfer customers prices
another solution, one whose vehicles visit them. Every customer must be served exactly once; a
customer outside 1..dimension-1, named twice, not served, or a transfer customer on no shared
route raises InputError.)";

}  // namespace

// none(false) turns a None problem into a TypeError before evaluate dereferences it. The default
// for transfer_customers is an empty tuple, which cannot be changed between calls and which
// transfer_list casts to an empty list.
void bind_evaluate(py::module_& m) {
    bind_evaluation(m);
    m.def("read_solution", &read_solution, py::arg("path"), read_solution_doc);
    m.def("evaluate", &evaluate, py::arg("problem").none(false), py::arg("routes"),
          py::arg("transfer_customers") = py::tuple(), evaluate_doc);
}

}  // namespace varno::python
