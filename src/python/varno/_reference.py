"""The compiled module's functions as plain Python functions of the package, so that they pickle
by reference (pickle.dumps(varno.solve), joblib, multiprocessing, dask): a pybind11 function is a
builtin whose self is a capsule, which pickle refuses."""

import functools
import types
from typing import Any, Callable, Dict, TypeVar

_F = TypeVar("_F", bound=Callable[..., Any])


def _is_compiled(thing: Any) -> bool:
    # Module-level builtins have their module as self and pickle already.
    return isinstance(thing, types.BuiltinFunctionType) and not isinstance(thing.__self__, types.ModuleType)


def by_reference(compiled: _F, module: str, qualname: str) -> _F:
    """compiled as a Python function found at module.qualname, with its name and docstring."""

    @functools.wraps(compiled, assigned=("__name__", "__doc__"), updated=())
    def function(*args: Any, **kwargs: Any) -> Any:
        return compiled(*args, **kwargs)

    function.__module__ = module
    function.__qualname__ = qualname
    return function  # type: ignore[return-value]


def make_travel(namespace: Dict[str, Any], names) -> None:
    """Every compiled function among names in the package's namespace, and every compiled static
    method of its classes, replaced by one that pickles by reference to the package."""
    module = namespace["__name__"]
    for name in names:
        thing = namespace[name]
        if _is_compiled(thing):
            namespace[name] = by_reference(thing, module, name)
        elif isinstance(thing, type):
            for attribute, value in list(vars(thing).items()):
                if isinstance(value, staticmethod) and _is_compiled(value.__func__):
                    wrapped = by_reference(value.__func__, module, f"{name}.{attribute}")
                    setattr(thing, attribute, staticmethod(wrapped))
