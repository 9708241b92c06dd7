"""Problems, runs, results and evaluations pickle and copy: what comes back is equal, a problem
that comes back solves to the same bytes, and a result travels from one process to another."""

import copy
import copyreg
import os
import pickle
import subprocess
import sys
from pathlib import Path

import pytest

import varno
from conftest import files_of, instance, mask_times, module_runs, project_version

SETTINGS = dict(iterations=8, stall_limit=2)

PROBLEM_FIELDS = [
    "name",
    "dimension",
    "capacity",
    "vehicles",
    "demands",
    "coordinates",
    "shared_routes",
    "shared_residuals",
    "transfer_car_cost",
]
RUN_FIELDS = [
    "seed",
    "cost",
    "feasible",
    "routes",
    "transfer_customers",
    "transfer_cars",
    "seconds",
    "generations",
    "levels",
    "level_generations",
    "level_seconds",
    "trace",
]


def fields(thing, names):
    return {name: getattr(thing, name) for name in names}


def problem_values(problem):
    values = fields(problem, PROBLEM_FIELDS)
    values["distances"] = [problem.distance(i, j) for i in range(problem.dimension) for j in range(problem.dimension)]
    return values


def run_values(run):
    return dict(fields(run, RUN_FIELDS), sol=run.to_sol(), svg=run.plot())


def result_values(result):
    return {"runs": [run_values(run) for run in result], "best": run_values(result.best), "repr": repr(result)}


def made_from_data():
    # Coordinates no short decimal gives back, and residuals that are not the derived ones.
    return varno.Problem.from_data(
        "made",
        [(0.1, 0.2), (10 / 3, 7.25), (-4.4, 1e-7), (5.5, -2 / 7), (2.0, 2.0)],
        [0, 3, 4, 5, 2],
        10,
        2,
        [[1, 4], [3]],
        residuals=[6, 1],
    )


def read_renamed(folder):
    """A-n32-k5 under other file names: the run files are named after the shared-route file and
    the output file's lines after the instance file, neither after the NAME line."""
    vrp, shared = instance("A-n32-k5")
    (folder / "sample.v2.vrp").write_bytes(Path(vrp).read_bytes())
    (folder / "routes-b_Gurobi.txt").write_bytes(Path(shared).read_bytes())
    return varno.Problem.read(folder / "sample.v2.vrp", folder / "routes-b_Gurobi.txt")


PROBLEMS = {
    "read": lambda folder: varno.Problem.read(*instance("A-n32-k5")),
    "read_renamed": read_renamed,
    "from_data": lambda folder: made_from_data(),
}

COPIES = {
    "pickle": lambda thing: pickle.loads(pickle.dumps(thing)),
    "pickle_protocol_2": lambda thing: pickle.loads(pickle.dumps(thing, protocol=2)),
    "copy": copy.copy,
    "deepcopy": copy.deepcopy,
}


@pytest.mark.parametrize("how", COPIES)
def test_every_kind_comes_back_equal(how):
    again = COPIES[how]
    problem = PROBLEMS["read"](None)
    result = varno.solve(problem, 3, seeds=[4, 1, 7], **SETTINGS)
    evaluation = varno.evaluate(problem, result.best.routes, result.best.transfer_customers)

    assert problem_values(again(problem)) == problem_values(problem)
    assert run_values(again(result.best)) == run_values(result.best)
    assert result_values(again(result)) == result_values(result)
    back = again(evaluation)
    assert fields(back, ["cost", "feasible", "transfer_cars", "route_loads"]) == fields(
        evaluation, ["cost", "feasible", "transfer_cars", "route_loads"]
    )
    assert repr(back) == repr(evaluation)


@pytest.mark.parametrize("made", PROBLEMS)
def test_a_pickled_problem_solves_to_the_same_runs_and_files(tmp_path, made):
    problem = PROBLEMS[made](tmp_path)
    problem_values(problem)  # the distances are read before the copy is made
    back = pickle.loads(pickle.dumps(problem))
    assert problem_values(back) == problem_values(problem)

    first = varno.solve(problem, 1, seeds=[2, 5], output_dir=tmp_path / "original", **SETTINGS)
    second = varno.solve(back, 1, seeds=[2, 5], output_dir=tmp_path / "copy", **SETTINGS)
    strip = ["seconds", "level_seconds"]
    assert [{k: v for k, v in run.items() if k not in strip} for run in module_runs(first)] == [
        {k: v for k, v in run.items() if k not in strip} for run in module_runs(second)
    ]
    original, copied = files_of(tmp_path / "original"), files_of(tmp_path / "copy")
    assert sorted(original) == sorted(copied)
    for name in original:
        assert mask_times(original[name]) == mask_times(copied[name]), name


def test_runs_of_one_result_still_share_one_problem_after_a_round_trip():
    problem = PROBLEMS["read"](None)
    result = varno.solve(problem, 1, seeds=range(1, 6), **SETTINGS)
    # One problem in the pickle, not one per run.
    alone = len(pickle.dumps(problem))
    runs_alone = sum(len(pickle.dumps(run)) - alone for run in result)
    assert len(pickle.dumps(result)) < alone * 1.5 + runs_alone
    back = pickle.loads(pickle.dumps(result))
    # What is drawn from the runs' problem is the original's.
    assert [run.plot() for run in back] == [run.plot() for run in result]


WRITER = """
import pickle, sys
import varno
problem = varno.Problem.read(sys.argv[2], sys.argv[3])
with open(sys.argv[1], "wb") as out:
    pickle.dump(varno.solve(problem, 2, seeds=[3, 1], iterations=8, stall_limit=2), out)
"""


def test_a_result_pickled_in_one_process_is_read_in_another(tmp_path):
    path = tmp_path / "result.pickle"
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run(
        [sys.executable, "-c", WRITER, str(path), *instance("A-n32-k5")],
        env=environment,
        capture_output=True,
        text=True,
        check=False,
    )
    assert done.returncode == 0, done.stderr

    with open(path, "rb") as source:
        result = pickle.load(source)
    here = varno.solve(varno.Problem.read(*instance("A-n32-k5")), 2, seeds=[3, 1], iterations=8, stall_limit=2)
    strip = ["seconds", "level_seconds", "trace"]
    assert [{k: v for k, v in run.items() if k not in strip} for run in map(run_values, result)] == [
        {k: v for k, v in run.items() if k not in strip} for run in map(run_values, here)
    ]
    # The trace's rows, their times aside.
    assert [[(g, cost, feasible) for g, _, cost, feasible in run.trace] for run in result] == [
        [(g, cost, feasible) for g, _, cost, feasible in run.trace] for run in here
    ]
    assert result.to_dataframe().drop(columns="seconds").equals(here.to_dataframe().drop(columns="seconds"))


def test_a_broken_state_is_refused():
    problem = PROBLEMS["read"](None)
    state = problem.__getstate__()
    del state["coordinates"]
    with pytest.raises(KeyError):
        varno.Problem.__new__(varno.Problem).__setstate__(state)


def test_the_version_is_pyprojects():
    assert varno.__version__ == project_version()


def test_a_pickled_run_holds_values_not_the_runs_output_text(tmp_path):
    problem = varno.Problem.read(*instance("A-n32-k5"))
    written = tmp_path / "written"
    run = varno.solve(problem, 1, seeds=[2], output_dir=written, iterations=20, stall_limit=50, max_generations=50)[0]
    data = pickle.dumps(run)
    # Not a line of the run's output block, nor a piece of one.
    block = (written / "output" / "A-n32-k5_output_file.csv").read_bytes()
    for mark in (b"temperature=", b"best_solution=", b"Total_Time", b"filename: ", b"start_temperature="):
        assert mark in block
        assert mark not in data
    state = run.__getstate__()
    del state["problem"]
    assert not [key for key, value in state.items() if isinstance(value, str)]
    assert state["levels"] == list(zip(run.level_generations, run.level_seconds, run.levels))
    assert fields(pickle.loads(data), RUN_FIELDS) == fields(run, RUN_FIELDS)


def test_a_run_pickled_with_its_output_text_is_refused_with_a_value_error():
    problem = varno.Problem.read(*instance("A-n32-k5"))
    run = varno.solve(problem, 1, seeds=[2], **SETTINGS)[0]
    rebuild, arguments, state = run.__reduce_ex__(2)[:3]
    # The layout of an earlier varno: the output block in place of the levels.
    del state["levels"]
    state["output_text"] = "\nfilename: ,A-n32-k5(SA),\n"
    state["iterations"] = SETTINGS["iterations"]

    # What pickle.loads does with such a state.
    assert rebuild is copyreg.__newobj__ and arguments == (varno.Run,)
    with pytest.raises(ValueError, match="pickled by an earlier one kept its output text"):
        varno.Run.__new__(varno.Run).__setstate__(state)
