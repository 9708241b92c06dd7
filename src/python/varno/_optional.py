"""The packages that only some of varno needs (pandas for the frames, matplotlib for the plots),
imported when a function needs them, with an error that says how to install them."""

import importlib

EXTRA = 'pip install "varno[notebook]"'


def require(module, needed_for):
    """The module imported, or ModuleNotFoundError naming what needs it and the extra that brings
    it. A module that is there but fails to import raises its own error unchanged."""
    try:
        return importlib.import_module(module)
    except ModuleNotFoundError as error:
        top = module.split(".")[0]
        if error.name is not None and error.name.split(".")[0] != top:
            raise
        raise ModuleNotFoundError(f"{needed_for} needs {top}, which is not installed: {EXTRA}", name=top) from error
