"""What the tests of the module share: the sample data, the programs it is compared to, and readers
of the program's files that know nothing of the module."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "data"
# CTest names the programs of the build under test; by hand, the usual build folder.
VARNO = Path(os.environ.get("VARNO_BINARY", ROOT / "build" / "varno"))
VARNO_KIT = Path(os.environ.get("VARNO_KIT_BINARY", ROOT / "build" / "varno-kit"))
if "PYTHONPATH" not in os.environ:
    sys.path.insert(0, str(ROOT / "build" / "python"))


def pytest_configure(config):
    # A deprecation that varno's own code raises (matplotlib's or pandas' renames as they reach
    # it) fails the test, so that the next rename shows before the release that removes the old name.
    for category in ("DeprecationWarning", "FutureWarning"):
        config.addinivalue_line("filterwarnings", f"error::{category}:varno(\\..*)?$")


def instance(name):
    """The instance and shared-route paths of a bundled instance, absolute."""
    return str(DATA / f"{name}.vrp"), str(DATA / f"{name}_Gurobi.txt")


def project_version():
    """The package's version as pyproject.toml sets it."""
    import tomllib

    return tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]["version"]


def run_program(args, cwd):
    """Runs varno with args in cwd (no standard input); its exit code and console."""
    done = subprocess.run([str(VARNO), *args], cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, check=False)
    return done.returncode, done.stdout.decode()


def files_of(folder):
    """Every file below folder, relative path -> bytes."""
    folder = Path(folder)
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


_TIMES = [
    (rb"time=[0-9.]+,", b"time=<t>,"),
    (rb"Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,", b"Total_Time :, <t>, ms,Total_Time :, <t>, s,"),
    (rb"avg once generation=, [0-9.]+, s", b"avg once generation=, <t>, s"),
    (rb"(?m)^([^,\n]*\(SA\),[^,\n]*,[^,\n]*,[^,\n]*,)[0-9.]+,", rb"\1<t>,"),
]


def mask_times(data):
    """The bytes of a run file or summary file with every measured time replaced by <t>."""
    for pattern, replacement in _TIMES:
        data = re.sub(pattern, replacement, data)
    return data


def solution_file_runs(text):
    """The runs of a FIXED_solution.csv: the seed and the best solution of each."""
    runs = []
    for block in text.split("\nfilename: ,")[1:]:
        seed = int(re.search(r"random seed=,(-?[0-9]+),", block).group(1))
        cost = int(re.search(r"^Cost: (-?[0-9]+)$", block, re.M).group(1))
        routes = [[int(c) for c in line.split()] for line in re.findall(r"^Vehicle #[0-9]+: (.*)$", block, re.M)]
        transfer = [int(c) for c in re.search(r"^Transfer Customers:(.*)$", block, re.M).group(1).split()]
        cars = int(re.search(r"^Transfer_Car_Number: ([0-9]+)$", block, re.M).group(1))
        feasible = re.search(r"^(In)?[Ff]easible solution$", block, re.M).group(1) is None
        runs.append(
            {
                "seed": seed,
                "cost": cost,
                "feasible": feasible,
                "routes": routes,
                "transfer_customers": transfer,
                "transfer_cars": cars,
            }
        )
    return runs


def output_file_levels(text):
    """The level costs of each run of a FIXED_output_file.csv, run by run."""
    return [
        [int(cost) for cost in re.findall(r"^temperature= [^,]*,best_solution=(-?[0-9]+),", block, re.M)]
        for block in text.split("\nfilename: ,")[1:]
    ]


def program_runs(folder, fixed):
    """Every run of an invocation of the program in folder, from its files."""
    folder = Path(folder)
    runs = solution_file_runs((folder / f"{fixed}_solution.csv").read_text())
    levels = output_file_levels((folder / "output" / f"{fixed}_output_file.csv").read_text())
    for run, run_levels in zip(runs, levels, strict=True):
        run["levels"] = run_levels
    return runs


def module_runs(result):
    """The same fields of the runs of a varno.Result."""
    return [
        {
            "seed": run.seed,
            "cost": run.cost,
            "feasible": run.feasible,
            "routes": run.routes,
            "transfer_customers": run.transfer_customers,
            "transfer_cars": run.transfer_cars,
            "levels": run.levels,
        }
        for run in result.runs
    ]


@pytest.fixture
def in_empty_folder(tmp_path, monkeypatch):
    """The test runs in an empty working folder of its own."""
    work = tmp_path / "work"
    work.mkdir()
    monkeypatch.chdir(work)
    return work
