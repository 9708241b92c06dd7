/*
 * Makes the Python class Problem over a LoadedProblem, which pairs the input as it was read with
 * the problem built from it. Files, Python values and pickles take one path: a function fills the
 * input, given distances replace the measured ones, and the problem is built last from the result.
 * The vrplib route is a Python module that this code only calls. What Python reads back comes
 * partly from the input and partly from the built problem, and nothing bound here changes either,
 * so the two stay in step.
 */
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/fatal_error.h"
#include "python/bindings.h"
#include "runs/run_config.h"

namespace varno::python {

namespace {

// fill is called once, before this returns, which is why the callers' lambdas may capture their
// arguments by reference. If a step throws, the half-made problem is freed with its shared pointer
// and no caller ever sees it.
ProblemPointer made(const std::optional<std::vector<std::vector<double>>>& distances,
                    const std::function<void(ProblemInput&)>& fill) {
    auto loaded = std::make_shared<LoadedProblem>();
    fill(loaded->input);
    // The order matters: the distances are put over an input that fill has completed, and the
    // Problem below is built from the instance as it stands after that. Building it earlier would
    // price with the measured distances.
    if (distances) use_distances(loaded->input, *distances);
    // problem_state reads this flag to decide whether the matrix must go into a pickle.
    loaded->given_distances = distances.has_value();
    loaded->problem = Problem(loaded->input.instance, loaded->input.shared);
    return loaded;
}

// Unlike a Python list index, a negative node does not count from the end. With dimension 5, nodes
// 0 to 4 pass, and 5 or -1 raises an IndexError such as "node 5 is outside 0..4".
int node_index(const LoadedProblem& p, int node) {
    if (node < 0 || node >= p.problem.customers_num)
        throw py::index_error("node " + std::to_string(node) + " is outside 0.." +
                              std::to_string(p.problem.customers_num - 1));
    return node;
}

// route(r) points at the first customer of route r and route_len[r] says how many follow from
// there, so the pair of pointers spans exactly that route: a length of 3 copies entries 0, 1 and
// 2. The lists are copies, independent of the problem.
std::vector<std::vector<int>> shared_routes_of(const LoadedProblem& p) {
    const SharedRoutes& s = p.input.shared;
    std::vector<std::vector<int>> out;
    for (int r = 0; r < s.route_count; ++r) out.emplace_back(s.route(r), s.route(r) + s.route_len[r]);
    return out;
}

// A pickle keeps the values the problem was read as and the names its files
// take; the same readers rebuild it from them, as from_data does, so that it
// solves to the same bytes as the problem it was made from.
py::dict problem_state(const LoadedProblem& p) {
    // The two lists are filled in one pass over the customers, so they have equal length and the
    // same node order, depot first, which is how make_problem is given them again.
    std::vector<std::pair<double, double>> coordinates;
    std::vector<int> demands;
    for (const Customer& c : p.input.instance.customers) {
        coordinates.emplace_back(c.x, c.y);
        demands.push_back(c.demand);
    }
    py::dict state;
    state["name"] = p.input.name;
    state["filename"] = p.input.filename;
    state["fixedfilename"] = p.input.fixedfilename;
    state["coordinates"] = coordinates;
    state["demands"] = demands;
    state["capacity"] = p.input.instance.header.capacity;
    state["vehicles"] = p.input.instance.header.vehicles_num;
    state["best_solution_value"] = p.input.instance.header.best_solution_value;
    // Routes and residuals are both taken in shared-route order; the residuals are kept as they
    // are rather than derived again, since they may have been given and not computed from the
    // demands.
    state["shared_routes"] = shared_routes_of(p);
    state["shared_residuals"] = p.input.shared.route_residual;
    // Measured distances are left out, because rebuilding from the coordinates gives them again.
    // Given ones cannot be found that way, so the full n by n matrix is kept. A double holds an
    // int exactly, so the rows come back unchanged.
    if (p.given_distances) {
        const int n = p.problem.customers_num;
        std::vector<std::vector<double>> rows(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // A row is n consecutive ints, so row + n is one past its last entry.
            const int* row = p.problem.distances_from(i);
            rows[static_cast<std::size_t>(i)].assign(row, row + n);
        }
        state["distances"] = rows;
    }
    return state;
}

// The keys are those problem_state writes. "distances" alone may be absent, which means measured
// distances; another missing key raises a KeyError.
ProblemPointer problem_of_state(const py::dict& state) {
    std::optional<std::vector<std::vector<double>>> distances;
    if (state.contains("distances")) distances = state["distances"].cast<std::vector<std::vector<double>>>();
    return made(distances, [&](ProblemInput& input) {
        make_problem(state["name"].cast<std::string>(),
                     state["coordinates"].cast<std::vector<std::pair<double, double>>>(),
                     state["demands"].cast<std::vector<int>>(), state["capacity"].cast<int>(),
                     state["vehicles"].cast<int>(), state["shared_routes"].cast<std::vector<std::vector<int>>>(),
                     state["shared_residuals"].cast<std::vector<int>>(), input);
        // These three values are not arguments of make_problem, so they are set after it. Set
        // before, they could be overwritten by what it derives from the name.
        input.filename = state["filename"].cast<std::string>();
        input.fixedfilename = state["fixedfilename"].cast<std::string>();
        input.instance.header.best_solution_value = state["best_solution_value"].cast<int>();
    });
}

// Anything but one takes the plural, zero included: "1 demand", "0 demands", "5 demands".
std::string counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Values that come in pairs and differ in number have no line of a file to
// name: the message names the two counts.
void check_counts(std::size_t coordinates, std::size_t demands, std::size_t routes,
                  const std::optional<std::vector<int>>& residuals) {
    // Five coordinates and one demand give "5 coordinates and 1 demand: one of each per node, the
    // depot's first."
    if (coordinates != demands)
        throw FatalError(counted(coordinates, "coordinate") + " and " + counted(demands, "demand") +
                         ": one of each per node, the depot's first.");
    // Residuals that were not given are not compared: only a list that is there can have the wrong
    // length. An empty list given for two routes is refused.
    if (residuals && residuals->size() != routes)
        throw FatalError(counted(routes, "shared route") + " and " + counted(residuals->size(), "residual") +
                         ": one residual per shared route.");
}

// Gives Python the routes and their residuals as a pair with matching indices. The reader's result
// is local to this call, so the routes are copied out of it before it goes.
py::tuple shared_route_file(const std::filesystem::path& path, int dimension) {
    const SharedRoutes s = read_shared_route_file(path.string(), dimension);
    std::vector<std::vector<int>> routes;
    for (int r = 0; r < s.route_count; ++r) routes.emplace_back(s.route(r), s.route(r) + s.route_len[r]);
    return py::make_tuple(routes, s.route_residual);
}

ProblemPointer problem_read(const std::filesystem::path& instance_path,
                            const std::optional<std::filesystem::path>& shared_routes_path,
                            const std::optional<int>& vehicles) {
    // Zero is what read_problem is passed below when no fleet is given. An explicit 0 would look
    // the same as none and would silently take that path, so values below 1 are refused here
    // first.
    if (vehicles && *vehicles < 1) throw FatalError(bad_vehicles_message);
    // The optional stays empty when no path is given, which tells read_problem that there is no
    // shared-route file; an empty string would be a path.
    std::optional<std::string> shared;
    if (shared_routes_path) shared = shared_routes_path->string();
    return made(std::nullopt, [&](ProblemInput& input) {
        read_problem(instance_path.string(), shared, input, vehicles.value_or(0));
    });
}

// The counts are compared before make_problem is entered, so a mismatch is reported with both
// lengths rather than as a refusal that names a line. Residuals are passed on as an optional, so
// that "not given" stays distinct from an empty list.
ProblemPointer problem_from_data(const std::string& name, const std::vector<std::pair<double, double>>& coordinates,
                                 const std::vector<int>& demands, int capacity, int vehicles,
                                 const std::vector<std::vector<int>>& shared_routes,
                                 const std::optional<std::vector<int>>& residuals,
                                 const std::optional<std::vector<std::vector<double>>>& distances) {
    check_counts(coordinates.size(), demands.size(), shared_routes.size(), residuals);
    return made(distances, [&](ProblemInput& input) {
        make_problem(name, coordinates, demands, capacity, vehicles, shared_routes, residuals, input);
    });
}

// The import happens at the call, not when this module loads, so that the Python module may itself
// import this one without a cycle at start-up. An exception it raises passes through to the
// caller.
py::object problem_from_vrplib(const py::object& instance, const py::object& shared_routes,
                               const std::optional<int>& vehicles) {
    return py::module_::import("varno._vrplib").attr("problem_from_vrplib")(instance, shared_routes, vehicles);
}

// The list is built anew at each access, so code that looks up many demands should keep it in a
// variable. Entry 0 is the depot's, and the index is the node number. coordinates_of works the
// same way.
std::vector<int> demands_of(const LoadedProblem& p) {
    std::vector<int> out;
    for (const Customer& c : p.input.instance.customers) out.push_back(c.demand);
    return out;
}

std::vector<std::pair<double, double>> coordinates_of(const LoadedProblem& p) {
    std::vector<std::pair<double, double>> out;
    for (const Customer& c : p.input.instance.customers) out.emplace_back(c.x, c.y);
    return out;
}

py::object problem_html(py::object self) { return py::module_::import("varno._display").attr("problem_html")(self); }

// The name goes through Python's own repr, which adds the quotes and escapes what needs escaping,
// so a quote or a backslash in a name cannot garble the text.
std::string problem_repr(const LoadedProblem& p) {
    return "Problem(" + std::string(py::repr(py::str(p.input.name))) +
           ", dimension=" + std::to_string(p.problem.customers_num) +
           ", vehicles=" + std::to_string(p.problem.vehicles_num) + ", capacity=" + std::to_string(p.problem.capacity) +
           ")";
}

using ProblemClass = py::class_<LoadedProblem, std::shared_ptr<LoadedProblem>>;

constexpr const char* problem_doc = R"(A CVRP instance with its shared routes.

Made by Problem.read (the program's files) or Problem.from_data (Python values); read-only
afterwards. Node 0 is the depot, nodes 1 to dimension - 1 are the customers.)";

constexpr const char* read_doc =
    R"(Read an instance file (CVRPLIB, CVRP, EUC_2D) and its shared-route file with the program's own
readers. A file the program refuses raises InputError with the program's message; one that does
not exist raises FileNotFoundError as open does (a MissingFileError, also an InputError). Run
files written with output_dir are named after the shared-route file, as the program names them.

vehicles: the fleet, the number of vehicle routes of every solution (the program's -V); by
default the instance's, from its COMMENT line or the k of its NAME (in the X set the least
fleet, often one short of the best-known solution's routes).

Without shared_routes_path the problem has no shared route: no customer can be a transfer
customer and transfer_car_cost is 0, so it is the plain CVRP of the instance, the baseline of
what transfers save. Its run files are named after the instance file, up to its first '.'.)";

constexpr const char* from_data_doc =
    R"(The problem of the given values, as the program would read it from its two files.

coordinates: one (x, y) pair per node, the depot first (a list of pairs or an (n, 2) numpy
array); demands: one whole number per node, the depot's included; shared_routes: the customers
of each shared route, without the depot at its ends; residuals: the residual capacity of each
shared route, by default the capacity less the route's demand (as the bundled shared-route files
have it). Distances are rounded as the instance reader rounds them, so the problem solves to the
same bytes as the files holding these values. The reader's refusals raise InputError with its
messages ("[ERROR]: Bad instance.", "[ERROR]: Bad shared-route file (line N)." with N the line
the route would stand on); so do demands or residuals of another length than the coordinates or
the routes, with a message that names both lengths. Run files written with output_dir are named
after name, which may hold no line end.

distances: the whole distance between every two nodes (a list of rows or an (n, n) numpy
array), for an instance whose distances are stated rather than measured (EXPLICIT); they then
price the routes and the transfer car (half the largest, rounded up) in place of the
coordinates', which only place the nodes on a map. The matrix must be square, one row per node,
of whole numbers from 0 to 2147483647, symmetric with a zero diagonal; InputError names the
first entry that is not.)";

constexpr const char* from_vrplib_doc =
    R"(The problem of an instance as vrplib.read_instance gives it (a dict), through from_data.

instance: a CVRP instance with the depot at node 1, its distances EUC_2D (computed from
node_coord as the program's reader computes them, whatever edge_weight vrplib put beside them)
or EXPLICIT (its edge_weight, whole numbers, symmetric); node_coord only places the nodes on a
map then, and is all zeros when the instance has none. shared_routes: a shared-route file's path,
or the customers of each shared route (as vrplib.read_solution(path)["routes"] gives a
solution's routes), their residuals the capacity less their demand; none: no shared route.
vehicles: the fleet; by default the instance's VEHICLES, else its COMMENT's "No of trucks", else
the k of its name. What the program's reader refuses raises InputError.)";

// Problem has no constructor in Python; these static methods are the ways to make one, besides
// unpickling. In from_data, residuals and distances must be given by keyword, so two optional
// lists cannot be mixed up by position.
void bind_makers(ProblemClass& c) {
    c.def_static("read", &problem_read, py::arg("instance_path"), py::arg("shared_routes_path") = py::none(),
                 py::arg("vehicles") = py::none(), read_doc);
    c.def_static("from_data", &problem_from_data, py::arg("name"), py::arg("coordinates"), py::arg("demands"),
                 py::arg("capacity"), py::arg("vehicles"), py::arg("shared_routes"), py::kw_only(),
                 py::arg("residuals") = py::none(), py::arg("distances") = py::none(), from_data_doc);
    c.def_static("from_vrplib", &problem_from_vrplib, py::arg("instance"), py::arg("shared_routes") = py::none(),
                 py::arg("vehicles") = py::none(), from_vrplib_doc);
}

// Properties without setters. The sizes come from the built problem, while the name, demands,
// coordinates and shared routes come from the input; both were fixed when made finished.
void bind_values(ProblemClass& c) {
    c.def_property_readonly(
         "name", [](const LoadedProblem& p) { return p.input.name; },
         "The instance's name: its NAME line, or the name given to from_data.")
        .def_property_readonly(
            "dimension", [](const LoadedProblem& p) { return p.problem.customers_num; },
            "The number of nodes, the depot included.")
        .def_property_readonly(
            "capacity", [](const LoadedProblem& p) { return p.problem.capacity; },
            "The capacity of every vehicle and of every transfer car.")
        .def_property_readonly(
            "vehicles", [](const LoadedProblem& p) { return p.problem.vehicles_num; },
            "The number of vehicle routes of every solution.")
        .def_property_readonly("demands", &demands_of, "The demand of every node, the depot's first.")
        .def_property_readonly("coordinates", &coordinates_of, "The (x, y) pair of every node, the depot's first.")
        .def_property_readonly("shared_routes", &shared_routes_of,
                               "The customers of every shared route, in the shared-route file's order.")
        .def_property_readonly(
            "shared_residuals", [](const LoadedProblem& p) { return p.input.shared.route_residual; },
            "The residual capacity of every shared route.")
        .def_property_readonly(
            "transfer_car_cost", [](const LoadedProblem& p) { return p.problem.transfer_cost_once; },
            "The price of one transfer car: half the longest distance, rounded up.");
}

void bind_methods(ProblemClass& c) {
    // Both nodes go through node_index first, because the lookup takes plain ints and a wrong one
    // should raise an IndexError instead of reading outside the matrix.
    c.def(
         "distance",
         [](const LoadedProblem& p, int i, int j) { return p.problem.distance(node_index(p, i), node_index(p, j)); },
         py::arg("i"), py::arg("j"), "The distance between nodes i and j, rounded as the instance reader rounds it.")
        .def("_repr_html_", &problem_html)
        .def(py::pickle(&problem_state, &problem_of_state))
        .def("__repr__", &problem_repr);
}

}  // namespace

// The class is held by shared_ptr, the same kind of pointer that runs and results keep, so a
// problem lives on while a run refers to it even after the Python name for it is gone.
void bind_problem(py::module_& m) {
    m.def("_shared_route_file", &shared_route_file, py::arg("path"), py::arg("dimension"),
          "The routes and residuals of a shared-route file, read by the program's reader for dimension nodes.");
    ProblemClass problem(m, "Problem", problem_doc);
    bind_makers(problem);
    bind_values(problem);
    bind_methods(problem);
}

}  // namespace varno::python
