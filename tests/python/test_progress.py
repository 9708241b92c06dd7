"""progress=True shows one line per run; without it nothing is printed, not even the program's
status line."""

import subprocess
import sys

import pytest

import varno
from conftest import instance

SOLVE = f"""
import varno
problem = varno.Problem.read(*{instance("P-n16-k8")!r})
result = varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[4, 8, 15], progress={{progress}})
print([run.cost for run in result.runs])
"""


def run_child(code):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return done.stdout, done.stderr


def test_nothing_is_printed_without_progress(capfd):
    problem = varno.Problem.read(*instance("P-n16-k8"))
    varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2])
    assert capfd.readouterr() == ("", "")
    stdout, stderr = run_child(SOLVE.format(progress=False))
    assert stderr == ""
    assert stdout.count("\n") == 1


def test_a_tqdm_bar_per_run():
    pytest.importorskip("tqdm")
    stdout, stderr = run_child(SOLVE.format(progress=True))
    costs = eval(stdout)
    for seed, cost in zip([4, 8, 15], costs):
        assert f"seed {seed}:" in stderr
        assert f"done, best {cost}" in stderr


def test_without_tqdm_one_line_per_run_when_it_is_done():
    blocked = "import sys\nsys.modules['tqdm'] = None\nsys.modules['tqdm.auto'] = None\n"
    stdout, stderr = run_child(blocked + SOLVE.format(progress=True))
    costs = eval(stdout)
    assert stderr.splitlines() == [f"seed {seed}: done, best {cost}" for seed, cost in zip([4, 8, 15], costs)]
