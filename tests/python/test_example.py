"""The Python page's example is examples/solve_a32.py, and it runs as written."""

import re
import subprocess
import sys

import pytest

from conftest import ROOT

EXAMPLE = ROOT / "examples" / "solve_a32.py"


def test_the_python_page_shows_the_example_script():
    # The page includes the file itself, so that what it shows is what runs here.
    page = (ROOT / "docs" / "python.md").read_text()
    assert "```{literalinclude} ../examples/solve_a32.py\n" in page


def test_the_example_runs_from_the_project_folder(tmp_path):
    pytest.importorskip("pandas")
    # From a copy's folder, so that the map it draws lands there.
    (tmp_path / "data").symlink_to(ROOT / "data")
    done = subprocess.run([sys.executable, str(EXAMPLE)], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    costs = re.search(r"^costs: \[(.*)\]$", done.stdout, re.M).group(1).split(", ")
    assert len(costs) == 10
    best = re.search(r"^best: ([0-9]+) \(seed ([0-9]+)\)", done.stdout, re.M)
    assert best.group(1) == min(costs, key=int)
    assert "cost" in done.stdout and "generations" in done.stdout  # the DataFrame's summary
    svg = (tmp_path / "A-n32-k5-best.svg").read_text()
    assert svg.startswith("<?xml") and f"A-n32-k5: cost {best.group(1)}," in svg
