"""A Result is a sequence of its runs, and each run's levels have a generation and a time axis."""

import re

import pytest

import varno
from conftest import instance


@pytest.fixture(scope="module")
def problem():
    return varno.Problem.read(*instance("A-n32-k5"))


def test_a_result_is_a_sequence_of_its_runs(problem):
    result = varno.solve(problem, 1, seeds=[5, 3, 9], iterations=5, stall_limit=1)
    seeds = [run.seed for run in result.runs]
    assert seeds == [5, 3, 9]
    assert len(result) == 3
    assert [run.seed for run in result] == seeds
    for index in range(-3, 3):
        assert result[index].seed == seeds[index]
    assert [run.seed for run in result[1:]] == seeds[1:]
    assert [run.seed for run in result[::-1]] == seeds[::-1]
    for index in (3, -4):
        with pytest.raises(IndexError):
            result[index]
    with pytest.raises(TypeError):
        result["5"]


def output_file_times(folder, name):
    text = (folder / "output" / f"{name}_output_file.csv").read_text()
    return [
        [float(t) for t in re.findall(r"^temperature= [^,]*,best_solution=-?[0-9]+,time=([0-9.]+),", block, re.M)]
        for block in text.split("\nfilename: ,")[1:]
    ]


@pytest.mark.parametrize(
    "settings",
    [
        dict(iterations=20, stall_limit=3),  # whole levels only
        dict(iterations=20, stall_limit=50, max_generations=50),  # a budget ends inside the third level
        dict(iterations=20, stall_limit=50, max_generations=1),  # the initial generation alone
    ],
    ids=["whole_levels", "part_level", "initial_only"],
)
def test_each_level_ends_where_a_generation_budget_of_that_size_ends_the_run(tmp_path, problem, settings):
    result = varno.solve(problem, 2, seeds=[1, 4], output_dir=tmp_path, **settings)
    for run, times in zip(result, output_file_times(tmp_path, "A-n32-k5"), strict=True):
        assert len(run.level_generations) == len(run.levels) == len(run.level_seconds)
        assert run.level_seconds == times
        assert run.level_generations[-1] == run.generations
        assert run.level_generations == sorted(run.level_generations)
        # The same run with a budget of the generations made at a level's end stops there, with
        # the levels up to it.
        for k, generations in enumerate(run.level_generations[:-1]):
            cut = dict(settings, max_generations=generations)
            again = varno.solve(problem, 2, seeds=[run.seed], **cut)[0]
            assert again.generations == generations
            assert again.levels == run.levels[: k + 1]
            assert again.level_generations == run.level_generations[: k + 1]


def levels_of_the_files(folder, name):
    """Each run's level lines in the output file as (generations, seconds, cost), by the rule the
    kit's convergence reader reads them with: a level's end after the initial generation and
    maxIterations per level, the totals line's count for a part level; and each run's total."""
    text = (folder / "output" / f"{name}_output_file.csv").read_text()
    runs = []
    for block in text.split("\nfilename: ,")[1:]:
        iterations = int(re.search(r"maxIterations= ([0-9]+),", block).group(1))
        total = int(re.search(r"Total_generation :, ([0-9]+),", block).group(1))
        lines = re.findall(r"^temperature= [^,]*,best_solution=(-?[0-9]+),time=([0-9.]+),", block, re.M)
        levels = [(min(1 + (k + 1) * iterations, total), float(t), int(c)) for k, (c, t) in enumerate(lines)]
        runs.append((levels, total))
    return runs


@pytest.mark.parametrize(
    "name, settings, end_from",
    [
        ("A-n32-k5", dict(iterations=20, stall_limit=50, max_generations=50), 0),  # inside the third level
        ("A-n32-k5", dict(iterations=20, stall_limit=50), 30),  # the callback ends it inside a level
        ("M-n101-k10", dict(iterations=110, stall_limit=50, max_seconds=0.4), 0),  # wherever the time ends
    ],
    ids=["generation_budget", "callback", "time_budget"],
)
def test_the_levels_of_a_run_are_those_its_files_state(tmp_path, name, settings, end_from):
    problem = varno.Problem.read(*instance(name))

    def callback(status):
        return end_from > 0 and not status.level_end and status.generation >= end_from

    result = varno.solve(problem, 1, seeds=[1, 2, 3], jobs=2, output_dir=tmp_path, callback=callback, **settings)
    files = levels_of_the_files(tmp_path, name)
    assert len(files) == len(result)
    for run, (levels, total) in zip(result, files):
        assert list(zip(run.level_generations, run.level_seconds, run.levels)) == levels
        assert run.generations == total
    if "max_seconds" not in settings:
        # A run ends inside a level, with a part-level line.
        assert any(run.level_generations[-1] < 1 + len(run.levels) * settings["iterations"] for run in result)


def test_every_repr_names_the_values_it_shows(problem):
    statuses = []
    result = varno.solve(problem, 1, seeds=[5, 3], iterations=5, stall_limit=1, callback=statuses.append)
    run, status = result[1], statuses[-1]
    evaluation = varno.evaluate(problem, run.routes, run.transfer_customers)
    cases = [
        (run, f"Run(seed=3, cost={run.cost}, feasible={run.feasible})"),
        (result, f"Result(runs=2, best_cost={result.cost})"),
        (
            status,
            f"Status(seed={status.seed}, generation={status.generation}, level={status.level}, "
            f"best_cost={status.best_cost}, feasible={status.feasible})",
        ),
        (
            evaluation,
            f"Evaluation(cost={run.cost}, feasible={run.feasible}, transfer_cars={run.transfer_cars})",
        ),
    ]
    for value, shown in cases:
        assert repr(value) == shown


def test_a_result_of_no_runs_has_no_best_and_no_cost(problem):
    empty = varno.Result.__new__(varno.Result)
    empty.__setstate__({"problem": problem, "technique": 2, "runs": []})
    assert empty.best is None and len(empty) == 0
    assert repr(empty) == "Result(runs=0, best_cost=0)"
    with pytest.raises(ValueError, match="a Result of no runs has no cost"):
        empty.cost


def test_an_evaluation_state_of_another_length_is_refused(problem):
    state = varno.evaluate(problem, [list(range(1, problem.dimension))]).__getstate__()
    assert len(state) == 8
    for broken in (state[:7], state + (0,)):
        with pytest.raises(ValueError, match="not the state of a pickled Evaluation"):
            varno.Evaluation.__new__(varno.Evaluation).__setstate__(broken)
