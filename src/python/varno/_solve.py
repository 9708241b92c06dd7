"""varno.solve as a Python function of the package: it pickles by reference, and it warns when
every run ends infeasible, which a table of costs alone does not show."""

import re
import warnings
from typing import Any, Callable, TypeVar

from . import _varno

_F = TypeVar("_F", bound=Callable[..., Any])


def _name_k(name):
    """The k of an instance name such as X-n101-k25 (the number after its last -k), else None."""
    found = re.findall(r"-k([0-9]+)", name)
    return int(found[-1]) if found else None


def infeasible_warning(problem, result):
    """The UserWarning's message when result has runs and none of them is feasible, else None."""
    runs = list(result)
    if not runs or any(run.feasible for run in runs):
        return None
    message = f"every run of {problem.name} ended infeasible"
    if _name_k(problem.name) == problem.vehicles:
        message += (
            f"; the likely cause is the fleet: vehicles={problem.vehicles} is the k of the instance's"
            f" name, the least number of vehicles, often too few: try vehicles={problem.vehicles + 1}"
            f" or the number of routes of its best-known solution"
        )
    return message


def _warning_when_infeasible(compiled: _F) -> _F:
    """compiled solve, warning as infeasible_warning says; typed as compiled is, so that editors
    keep the stub's signature."""

    def solve(*args: Any, **kwargs: Any) -> Any:
        result = compiled(*args, **kwargs)
        problem = kwargs["problem"] if "problem" in kwargs else args[0]
        message = infeasible_warning(problem, result)
        if message is not None:
            warnings.warn(message, UserWarning, stacklevel=2)
        return result

    solve.__doc__ = (compiled.__doc__ or "") + (
        "\n\nA UserWarning says so when every run ends infeasible (naming the fleet when it is the k of\n"
        "the instance's name, as X-n101-k25's 25, one fewer than its best-known solution's routes)."
    )
    solve.__module__ = "varno"
    solve.__qualname__ = "solve"
    return solve  # type: ignore[return-value]


solve = _warning_when_infeasible(_varno.solve)
