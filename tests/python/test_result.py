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
