"""varno from Python: the CVRP solver with transfer customers, the same runs as the command line.

    import varno
    problem = varno.Problem.read("data/A-n32-k5.vrp", "data/A-n32-k5_Gurobi.txt")
    result = varno.solve(problem, 1, iterations=20, stall_limit=3)
    print([run.cost for run in result.runs])

Problem.read and Problem.from_data make a problem; solve makes the seeded runs of the program
and returns a Result (its runs, its best, a pandas DataFrame); evaluate prices any solution with
the program's own objective. compare gives the statistics of varno-kit report for a DataFrame of
runs, read_study a campaign folder's runs as a DataFrame. Bad input raises InputError, a
ValueError, with the program's message; a file that does not exist raises FileNotFoundError
(MissingFileError, also an InputError), and one that cannot be opened otherwise the OSError that
open would raise. Problems, runs, results and evaluations pickle; varno.plotting draws them on
matplotlib Axes. exact proves a problem's optimum, or a bound on it, with
SCIP (pip install "varno[exact]").
Every function pickles by reference (joblib,
multiprocessing, dask), and study runs the tasks of several problems and techniques on any
concurrent.futures executor.
"""

from ._compare import compare, read_study
from .exact import exact
from ._varno import (
    Evaluation,
    InputError,
    MissingFileError,
    Problem,
    Result,
    Run,
    Status,
    evaluate,
    read_solution,
    solve,
)
# solve, study and every other function pickle by reference to this package (see the end).
from ._solve import solve  # noqa: F811 (the compiled one, with its warning)
from ._study import StudyError, study

try:
    # The build folder's package, which has no metadata.
    from ._version import version as __version__
except ImportError:
    from importlib.metadata import version as _version

    __version__ = _version("varno")
    del _version

__all__ = [
    "Evaluation",
    "InputError",
    "MissingFileError",
    "Problem",
    "Result",
    "Run",
    "Status",
    "StudyError",
    "compare",
    "evaluate",
    "exact",
    "read_solution",
    "read_study",
    "solve",
    "study",
]

from ._reference import make_travel as _make_travel

_make_travel(globals(), __all__)
del _make_travel
