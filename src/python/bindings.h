#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "input/problem_input.h"
#include "model/problem.h"

namespace varno::python {

namespace py = pybind11;

// A problem as Python holds it: the instance and shared routes with the
// read-only view the runs share, kept alive by every Run made from it.
struct LoadedProblem {
    ProblemInput input;
    Problem problem;
    bool given_distances = false;  // from_data's distances, not the coordinates', priced the routes

    LoadedProblem() = default;
    LoadedProblem(const LoadedProblem&) = delete;
    LoadedProblem& operator=(const LoadedProblem&) = delete;
};

using ProblemPointer = std::shared_ptr<LoadedProblem>;

void bind_errors(py::module_& m);
void bind_problem(py::module_& m);
void bind_solve(py::module_& m);
void bind_evaluate(py::module_& m);
void bind_compare(py::module_& m);

}  // namespace varno::python
