// The module varno._varno: the program's readers, runs and evaluation, and
// the companion program's solution files and maps, as Python sees them. The
// package varno re-exports it.

#include "python/bindings.h"

PYBIND11_MODULE(_varno, m) {
    m.doc() =
        "The CVRP solver with transfer customers: the same runs as the command line, from Python.\n"
        "\n"
        "Problem.read or Problem.from_data makes a problem, solve runs the seeded runs and gives a\n"
        "Result, evaluate prices any solution with the solver's own objective. Bad input raises\n"
        "InputError (a ValueError) with the program's message.";
    varno::python::bind_errors(m);
    varno::python::bind_problem(m);
    varno::python::bind_solve(m);
    varno::python::bind_evaluate(m);
    varno::python::bind_compare(m);
}
