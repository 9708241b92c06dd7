"""Run.trace and Result.trace_frame(): every run's best over time, the rows of the program's -A 1
trace file, whether or not the module writes files."""

import csv
import io

import pytest

import varno
from conftest import instance, run_program

CASES = [
    ("A-n32-k5", 1, dict(iterations=10, stall_limit=2), ["-I", "10", "-U", "2"]),
    ("X-n101-k25", 3, dict(iterations=3, stall_limit=5, max_generations=4), ["-I", "3", "-U", "5", "-G", "4"]),
]


def program_trace(folder, name, args, technique):
    """The program's trace rows by seed: (generation, cost, feasible), times aside."""
    instance_path, shared_path = instance(name)
    code, console = run_program(
        ["-c", str(technique), "-f", instance_path, "-F", shared_path, "-K", "0", "-A", "1", *args], folder
    )
    assert code == 0, console
    text = (folder / "output" / f"{name}_trace.csv").read_text()
    rows = list(csv.DictReader(io.StringIO(text)))
    assert text.startswith("run,generation,seconds,cost,feasible,event\n")
    by_seed = {}
    for row in rows:
        by_seed.setdefault(int(row["run"]), []).append((int(row["generation"]), int(row["cost"]), row["feasible"] == "1"))
    return by_seed


def times_aside(trace):
    return [(generation, cost, feasible) for generation, _, cost, feasible in trace]


@pytest.mark.parametrize("name,technique,options,args", CASES, ids=[c[0] for c in CASES])
def test_the_rows_of_the_programs_trace_file(tmp_path, name, technique, options, args):
    expected = program_trace(tmp_path, name, args, technique)
    problem = varno.Problem.read(*instance(name))
    for written in (None, tmp_path / "module"):
        result = varno.solve(problem, technique, jobs=2, output_dir=written, **options)
        assert {run.seed: times_aside(run.trace) for run in result.runs} == expected
        for run in result.runs:
            generation, seconds, cost, feasible = run.trace[-1]
            assert (generation, cost, feasible) == (run.generations, run.cost, run.feasible)
            assert seconds == pytest.approx(run.seconds, abs=1e-6)
            assert [row[1] for row in run.trace] == sorted(row[1] for row in run.trace)
    # The module writes the program's files, not a trace it was not asked for.
    assert not (tmp_path / "module" / "output" / f"{name}_trace.csv").exists()


def test_trace_frame_is_every_runs_rows_with_its_seed():
    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = varno.solve(problem, 2, seeds=[4, 1], iterations=5, stall_limit=2)
    frame = result.trace_frame()
    assert list(frame.columns) == ["seed", "generation", "seconds", "cost", "feasible"]
    rows = [(run.seed, *row) for run in result.runs for row in run.trace]
    assert [tuple(r) for r in frame.itertuples(index=False)] == rows
    assert list(frame["seed"].unique()) == [4, 1]
