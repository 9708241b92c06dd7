"""solve(callback=...): called in the calling thread at every run's initial generation, improvement
and level end; a true answer ends that run as a budget ends it, an exception stops all runs and
comes out of solve, and a run it never ends is the run made without it."""

import threading

import pytest

import varno
from conftest import files_of, instance, mask_times, module_runs

SETTINGS = dict(iterations=10, stall_limit=2)
TARGET = 760  # reached by most runs of A-n32-k5 at these settings, not by all


@pytest.fixture(scope="module")
def problem():
    return varno.Problem.read(*instance("A-n32-k5"))


@pytest.fixture(scope="module")
def plain(problem, tmp_path_factory):
    """The runs and files without a callback."""
    folder = tmp_path_factory.mktemp("plain")
    return varno.solve(problem, 1, output_dir=folder, **SETTINGS), folder


def masked_files(folder):
    return {path: mask_times(data) for path, data in files_of(folder).items()}


def first_at_target(statuses, seed):
    """The generation of the first moment a run's best was at TARGET or below, or None."""
    return next((s.generation for s in statuses if s.seed == seed and s.best_cost <= TARGET), None)


class StopAtTarget:
    def __init__(self):
        self.statuses = []
        self.threads = set()

    def __call__(self, status):
        self.statuses.append(status)
        self.threads.add(threading.get_ident())
        return status.best_cost <= TARGET


@pytest.mark.parametrize("jobs", [1, 2])
def test_a_run_stopped_at_a_target_is_the_run_of_that_generation_budget(problem, plain, tmp_path, jobs):
    callback = StopAtTarget()
    result = varno.solve(problem, 1, jobs=jobs, output_dir=tmp_path / "first", callback=callback, **SETTINGS)
    assert callback.threads == {threading.get_ident()}
    plain_result, _ = plain
    stopped = 0
    for run, plain_run in zip(result.runs, plain_result.runs, strict=True):
        at = first_at_target(callback.statuses, run.seed)
        if at is None:
            assert module_runs_of(run) == module_runs_of(plain_run)
            continue
        stopped += 1
        # No moment of the run after the one that ended it.
        assert max(s.generation for s in callback.statuses if s.seed == run.seed) == at
        budget = varno.solve(problem, 1, seeds=[run.seed], max_generations=at, **SETTINGS)
        assert module_runs_of(run) == module_runs_of(budget.runs[0])
        assert run.generations == at
    assert 0 < stopped < len(result.runs)
    if jobs == 2:
        one = varno.solve(problem, 1, jobs=1, output_dir=tmp_path / "one", callback=StopAtTarget(), **SETTINGS)
        assert masked_files(tmp_path / "one") == masked_files(tmp_path / "first")
        assert [r.generations for r in one.runs] == [r.generations for r in result.runs]


def module_runs_of(run):
    class One:
        runs = [run]

    return module_runs(One)


def test_a_callback_that_never_stops_changes_no_byte(problem, plain, tmp_path):
    statuses = []
    result = varno.solve(problem, 1, jobs=2, output_dir=tmp_path, callback=statuses.append, **SETTINGS)
    plain_result, plain_folder = plain
    assert masked_files(tmp_path) == masked_files(plain_folder)
    assert module_runs(result) == module_runs(plain_result)
    for run in result.runs:
        mine = [s for s in statuses if s.seed == run.seed]
        # The initial generation and the improvements are the trace's rows but its end.
        moments = [(s.generation, s.best_cost, s.feasible) for s in mine if not s.level_end]
        assert moments == [(g, cost, feasible) for g, _, cost, feasible in run.trace[:-1]]
        assert [s.best_cost for s in mine if s.level_end] == run.levels
        assert [s.level for s in mine if s.level_end] == list(range(1, len(run.levels) + 1))
        assert all(later.seconds >= earlier.seconds for earlier, later in zip(mine, mine[1:]))


class Refused(Exception):
    pass


@pytest.mark.parametrize("jobs", [1, 2])
def test_an_exception_from_the_callback_stops_every_run_and_comes_out(problem, tmp_path, jobs):
    calls = []

    def callback(status):
        calls.append(status)
        if len(calls) == 12:
            raise Refused(status.seed)

    with pytest.raises(Refused):
        varno.solve(problem, 1, jobs=jobs, output_dir=tmp_path, callback=callback, **SETTINGS)
    assert len(calls) == 12
    files = files_of(tmp_path)
    # Every file ends with a whole line, no temporary file stays and no summary line is written.
    assert all(not data or data.endswith(b"\n") for data in files.values())
    assert not [path for path in files if path.endswith(".tmp")]
    assert not files.get("output/all_final_output.csv")
