#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "kit/records/input_error.h"
#include "kit/records/solution_record.h"
#include "python/bindings.h"

namespace varno::python {

namespace {

struct Evaluation {
    int cost = 0;
    bool feasible = false;
    int transfer_cars = 0;
    std::vector<int> route_loads;
    // Per shared route: the demand transferred through it and what is left of its residual
    // (negative when the transfers exceed it). The cost and feasible ignore them, as the
    // solver's objective does; within_residuals tells whether the solution keeps them all.
    std::vector<int> shared_transferred;
    std::vector<int> shared_left;
    bool within_residuals = true;
};

Evaluation evaluate(const ProblemPointer& problem, const std::vector<std::vector<int>>& routes,
                    const std::vector<int>& transfer_customers) {
    const Problem& p = problem->problem;
    const kit::SolutionRecord record(p,
                                     kit::solution_of_values(routes, transfer_customers, p.vehicles_num, "solution"));
    if (const std::string coverage = record.coverage_summary(); !coverage.empty())
        throw kit::InputError("solution", 0, coverage);
    const kit::Pricing pricing = kit::price(p, record);
    Evaluation e;
    e.cost = pricing.cost;
    e.feasible = pricing.feasible;
    e.transfer_cars = pricing.transfer_cars;
    for (const kit::RoutePrice& route : pricing.routes) e.route_loads.push_back(route.load);
    const std::vector<int>& residuals = p.shared->route_residual;
    for (int k = 0; k < p.shared->route_count; ++k) {
        const int left = record.solution().shared_residual[k];
        e.shared_transferred.push_back(residuals[k] - left);
        e.shared_left.push_back(left);
        if (left < 0) e.within_residuals = false;
    }
    return e;
}

}  // namespace

void bind_evaluate(py::module_& m) {
    py::class_<Evaluation>(m, "Evaluation", "A solution priced with the solver's own objective.")
        .def_readonly("cost", &Evaluation::cost,
                      "Route lengths + transfer cars x their price + 100 while a route is overloaded.")
        .def_readonly("feasible", &Evaluation::feasible, "Whether no route is overloaded.")
        .def_readonly("transfer_cars", &Evaluation::transfer_cars, "Transfer cars that carry the transferred demand.")
        .def_readonly("route_loads", &Evaluation::route_loads,
                      "The load of every vehicle route (transfer customers left out), one per vehicle.")
        .def_readonly("shared_transferred", &Evaluation::shared_transferred,
                      "The demand transferred through every shared route, one per shared route.")
        .def_readonly("shared_left", &Evaluation::shared_left,
                      "What is left of every shared route's residual after its transfers; negative where\n"
                      "they exceed it.")
        .def_readonly("within_residuals", &Evaluation::within_residuals,
                      "Whether every shared route's residual covers the demand transferred through it\n"
                      "(cost and feasible do not look at it; the search keeps it).")
        .def(py::pickle(
            [](const Evaluation& e) {
                return py::make_tuple(e.cost, e.feasible, e.transfer_cars, e.route_loads, e.shared_transferred,
                                      e.shared_left, e.within_residuals);
            },
            [](const py::tuple& state) {
                if (state.size() != 7) throw py::value_error("not the state of a pickled Evaluation");
                Evaluation e;
                e.cost = state[0].cast<int>();
                e.feasible = state[1].cast<bool>();
                e.transfer_cars = state[2].cast<int>();
                e.route_loads = state[3].cast<std::vector<int>>();
                e.shared_transferred = state[4].cast<std::vector<int>>();
                e.shared_left = state[5].cast<std::vector<int>>();
                e.within_residuals = state[6].cast<bool>();
                return e;
            }))
        .def("__repr__", [](const Evaluation& e) {
            return "Evaluation(cost=" + std::to_string(e.cost) + ", feasible=" + (e.feasible ? "True" : "False") +
                   ", transfer_cars=" + std::to_string(e.transfer_cars) + ")";
        });

    m.def("evaluate", &evaluate, py::arg("problem").none(false), py::arg("routes"),
          py::arg("transfer_customers") = py::tuple(),
          R"(Price a solution with the solver's own evaluation.

routes: the customers of each vehicle route (at most one route per vehicle; missing ones are
empty), as Run.routes gives them; transfer_customers: the customers served through the shared
routes, each standing in a route (as the solver keeps them) or in none (as a CVRPLIB solution
lists them apart). Every customer must be served exactly once; a customer outside 1..dimension-1,
named twice, not served, or a transfer customer on no shared route raises InputError.)");
}

}  // namespace varno::python
