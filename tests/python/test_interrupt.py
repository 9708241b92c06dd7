"""Ctrl-C in the middle of a solve raises KeyboardInterrupt at once, the runs stop, nothing is left
behind but whole lines, and the interpreter goes on."""

import signal
import subprocess
import sys
import time

import pytest

from conftest import files_of, instance

CHILD = f"""
import sys, varno
problem = varno.Problem.read(*{instance("X-n200-k36")!r})
output_dir = sys.argv[1] or None
try:
    print("solving", flush=True)
    varno.solve(problem, 1, jobs=2, output_dir=output_dir)
except KeyboardInterrupt:
    print("interrupted", flush=True)
small = varno.Problem.read(*{instance("P-n16-k8")!r})
print("after", varno.solve(small, 1, iterations=2, stall_limit=0, seeds=[1]).runs[0].cost, flush=True)
"""


@pytest.mark.parametrize("with_output_dir", [False, True], ids=["nowhere", "output_dir"])
def test_sigint_stops_the_runs_and_raises_keyboard_interrupt(tmp_path, with_output_dir):
    work = tmp_path / "work"
    work.mkdir()
    output_dir = tmp_path / "out" if with_output_dir else ""
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD, str(output_dir)],
        cwd=work,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        assert child.stdout.readline() == "solving\n"
        time.sleep(2)  # the runs are well into their first generations
        assert child.poll() is None
        child.send_signal(signal.SIGINT)
        # The runs, which would go on for hours, stopped: how fast is bench/python_bench.sh's figure
        # (within a second on an idle machine), not a test's, which passes on a machine of any speed.
        assert child.stdout.readline() == "interrupted\n"
        assert child.stdout.readline().startswith("after ")
        assert child.wait(timeout=60) == 0
    finally:
        child.kill()
        child.wait()
    assert child.stderr.read() == ""
    assert list(work.iterdir()) == []
    if with_output_dir:
        written = files_of(output_dir)
        # The first run's files end with its last whole generation; no temporary, checkpoint or
        # lock file is left, and no summary line is written.
        assert sorted(written) == [
            "X-n200-k36_report.txt",
            "X-n200-k36_solution.csv",
            "output/X-n200-k36_output_file.csv",
            "output/all_final_output.csv",
        ]
        assert written["output/all_final_output.csv"] == b""
        for path, data in written.items():
            assert data == b"" or data.endswith(b"\n"), path
        assert b"Generation: " in written["X-n200-k36_report.txt"]
