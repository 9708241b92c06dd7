"""A run's best as the companion program writes it: the CVRPLIB solution of varno-kit sol and the
map of varno-kit plot, from the summary line of the same runs."""

import subprocess

import pytest

import varno
from conftest import VARNO_KIT, instance


def test_to_sol_and_plot_write_what_the_kit_writes_of_the_summary_line(tmp_path):
    instance_path, shared_path = instance("A-n32-k5")
    problem = varno.Problem.read(instance_path, shared_path)
    result = varno.solve(problem, 1, iterations=10, stall_limit=2, seeds=[3, 1, 2], output_dir=tmp_path)
    summary = str(tmp_path / "output" / "all_final_output.csv")

    def kit(*args):
        return subprocess.run([str(VARNO_KIT), *args], capture_output=True, check=True, text=True).stdout

    assert result.best.to_sol() == kit("sol", instance_path, shared_path, summary)
    svg = kit("plot", instance_path, shared_path, "--summary", summary)
    assert result.best.plot() == svg
    assert result.best.plot(tmp_path / "best.svg") == svg
    assert (tmp_path / "best.svg").read_text(encoding="utf-8") == svg
    assert result.best.cost == min(run.cost for run in result.runs)
    assert result.best is next(run for run in result.runs if run.cost == result.best.cost)


def test_to_dataframe_has_the_columns_of_runs_csv():
    pytest.importorskip("pandas")
    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = varno.solve(problem, 2, iterations=3, stall_limit=1, seeds=[5, 2])
    frame = result.to_dataframe()
    assert list(frame.columns) == ["instance", "technique", "run", "cost", "seconds", "generations", "feasible"]
    assert frame["run"].tolist() == [5, 2]
    assert frame["cost"].tolist() == [run.cost for run in result.runs]
    assert frame["generations"].tolist() == [run.generations for run in result.runs]
    assert set(frame["instance"]) == {"P-n16-k8"} and set(frame["technique"]) == {2}
    assert frame["feasible"].dtype == bool
    # Whole milliseconds as decimal numbers (0.053, not the single-precision 0.0529999...), so the
    # frame and its CSV hold them as the program counted them.
    assert frame["seconds"].tolist() == [run.seconds for run in result.runs]
    for run in result.runs:
        assert run.seconds == round(run.seconds, 3) >= 0
