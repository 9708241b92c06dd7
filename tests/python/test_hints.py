"""What the module says where a user would otherwise be left guessing: a solve whose every run
is infeasible warns (and names the fleet when it is the k of the instance's name), and a missing
optional package names the extra that installs it."""

import json
import sys
import warnings

import pytest

import varno
from conftest import ROOT, instance

SHORT = dict(seeds=[1, 2], iterations=4, stall_limit=1)


# (instance, vehicles, the warning's words or None for no warning)
INFEASIBLE_CASES = [
    ("X-n101-k25", None, "vehicles=26"),
    ("X-n101-k25", 24, "every run of X-n101-k25 ended infeasible"),
    ("P-n16-k8", None, None),
]


@pytest.mark.parametrize("name,vehicles,words", INFEASIBLE_CASES)
def test_a_solve_with_no_feasible_run_warns_and_names_the_fleet(name, vehicles, words):
    problem = varno.Problem.read(*instance(name), vehicles=vehicles)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = varno.solve(problem, 1, **SHORT)
    said = [str(w.message) for w in caught if issubclass(w.category, UserWarning)]
    assert all(not run.feasible for run in result) == (words is not None)
    if words is None:
        assert said == []
        return
    assert len(said) == 1 and words in said[0]
    # The fleet is named only when it is the name's k.
    assert ("the likely cause is the fleet" in said[0]) == (vehicles is None)
    assert caught[0].filename == __file__  # the caller's line, not the package's


def test_a_study_warns_of_each_task_with_no_feasible_run():
    pytest.importorskip("pandas")
    problems = [varno.Problem.read(*instance(name)) for name in ("P-n16-k8", "X-n101-k25")]
    with pytest.warns(UserWarning) as caught:
        varno.study(problems, [1, 2], **SHORT)
    said = [str(w.message) for w in caught if issubclass(w.category, UserWarning)]
    assert len(said) == 2 and all("X-n101-k25" in text and "vehicles=26" in text for text in said)
    assert ["technique 1" in said[0], "technique 2" in said[1]] == [True, True]


def short_result():
    return varno.solve(varno.Problem.read(*instance("P-n16-k8")), 1, seeds=[1], iterations=4, stall_limit=1)


# (what is called, the modules hidden)
MISSING_CASES = [
    ("to_dataframe", lambda: short_result().to_dataframe(), ["pandas"]),
    ("trace_frame", lambda: short_result().trace_frame(), ["pandas"]),
    ("compare", lambda: varno.compare(None), ["pandas"]),
    ("study", lambda: varno.study([], []), ["pandas"]),
    ("plot_levels", lambda: __import__("varno.plotting").plotting.plot_levels(short_result()),
     ["matplotlib", "matplotlib.pyplot"]),
]


@pytest.mark.parametrize("call,hidden", [c[1:] for c in MISSING_CASES], ids=[c[0] for c in MISSING_CASES])
def test_a_missing_optional_package_names_the_extra(monkeypatch, call, hidden):
    for module in hidden:
        monkeypatch.setitem(sys.modules, module, None)
    with pytest.raises(ModuleNotFoundError) as raised:
        call()
    assert raised.value.name == hidden[0]
    assert 'pip install "varno[notebook]"' in str(raised.value) and hidden[0] in str(raised.value)


NOTEBOOKS = ["examples/varno_notebook.ipynb", "docs/tutorials/solve-a-sample.ipynb",
             "docs/tutorials/study-at-equal-time.ipynb", "docs/tutorials/the-optimum-as-reference.ipynb"]


@pytest.mark.parametrize("path", NOTEBOOKS)
def test_the_notebooks_ask_for_the_kernel_the_readme_registers(path):
    readme = (ROOT / "README.md").read_text()
    kernel = json.loads((ROOT / path).read_text())["metadata"]["kernelspec"]
    registered = f'--name {kernel["name"]} --display-name "{kernel["display_name"]}"'
    assert registered in readme, kernel
