"""Each keyword of solve that the settings' table names takes the range of its command-line option,
or the value that stands for the option not given, and refuses what lies outside with the option's
message. Driven by the table: a new row with a keyword is covered as it is."""

import ast
import re

import pytest

import varno
from varno import _varno
from conftest import ROOT

FIXTURES = ROOT / "tests" / "fixtures" / "instances"
KEYWORD_ROWS = [row for row in _varno._settings() if row["keyword"] not in (None, "technique")]
INT_MAX = 2**31 - 1


def tiny():
    return varno.Problem.read(str(FIXTURES / "tiny.vrp"), str(FIXTURES / "tiny_Gurobi.txt"))


def solve_defaults():
    """The keywords of solve with a plain default, from the signature line pybind11 puts first in
    its docstring."""
    line = varno.solve.__doc__.split("\n", 1)[0]
    return {name: ast.literal_eval(value) for name, value in re.findall(r"(\w+): \w+ = ([-\w.]+)", line)}


def typed(row, value):
    """value as the keyword's default is typed: an int where it is one."""
    return type(solve_defaults()[row["keyword"]])(value)


def outside(row):
    """Values just outside the range of a row that refuses any; none of a row that never does."""
    if row["refusal"] is None:
        return []
    values = [row["least"] - 1]
    if row["keyword"] == "max_seconds":
        values.append(row["most"])
    elif row["most"] < INT_MAX:
        values.append(row["most"] + 1)
    return [v for v in values if row["required"] or v != row["default"]]


def test_the_table_names_solves_keywords():
    assert KEYWORD_ROWS
    defaults = solve_defaults()
    for row in KEYWORD_ROWS:
        assert defaults[row["keyword"]] == row["default"], row["letter"]


@pytest.mark.parametrize("row", KEYWORD_ROWS, ids=[r["keyword"] for r in KEYWORD_ROWS])
def test_a_keyword_takes_its_options_range(row):
    problem = tiny()
    quick = dict(seeds=[1], max_generations=1, iterations=1, stall_limit=0)
    least = row["least"] if row["refusal"] else 1
    for value in {least, row["default"]}:
        arguments = dict(quick, **{row["keyword"]: typed(row, value)})
        result = varno.solve(problem, 1, **arguments)
        assert len(result) == 1
    for value in outside(row):
        with pytest.raises(varno.InputError) as raised:
            varno.solve(problem, 1, **dict(quick, **{row["keyword"]: typed(row, value)}))
        assert str(raised.value) == row["refusal"].rstrip("\n")
