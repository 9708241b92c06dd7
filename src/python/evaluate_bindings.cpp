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
        .def(py::pickle(
            [](const Evaluation& e) { return py::make_tuple(e.cost, e.feasible, e.transfer_cars, e.route_loads); },
            [](const py::tuple& state) {
                if (state.size() != 4) throw py::value_error("not the state of a pickled Evaluation");
                Evaluation e;
                e.cost = state[0].cast<int>();
                e.feasible = state[1].cast<bool>();
                e.transfer_cars = state[2].cast<int>();
                e.route_loads = state[3].cast<std::vector<int>>();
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
