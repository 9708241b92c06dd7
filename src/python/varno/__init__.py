"""varno from Python: the CVRP solver with transfer customers, the same runs as the command line.

    import varno
    problem = varno.Problem.read("data/A-n32-k5.vrp", "data/A-n32-k5_Gurobi.txt")
    result = varno.solve(problem, 1, iterations=20, stall_limit=3)
    print([run.cost for run in result.runs])

Problem.read and Problem.from_data make a problem (they pickle, as do runs and results); solve makes the seeded runs of the program
and returns a Result (its runs, its best, a pandas DataFrame); evaluate prices any solution with
the program's own objective. Bad input raises InputError, a ValueError, with the program's
message. varno.plotting draws problems, runs and results on matplotlib Axes.
"""

from ._varno import Evaluation, InputError, Problem, Result, Run, evaluate, solve

try:
    # The build folder's package, which has no metadata.
    from ._version import version as __version__
except ImportError:
    from importlib.metadata import version as _version

    __version__ = _version("varno")
    del _version

__all__ = ["Evaluation", "InputError", "Problem", "Result", "Run", "evaluate", "solve"]
