"""pip installs the module from the project folder into a fresh venv, with no package index: the
build backend and pybind11 are Debian's, seen through --system-site-packages. It compiles the
libraries again, so CTest runs it as a test of its own (a few minutes on two cores). A venv that
lacks a piece of the build stops at once with a message naming it."""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import ROOT, instance, project_version

SKIPPED = shutil.ignore_patterns(".git", "build*", "__pycache__", "*.egg-info", "output", ".pytest_cache")

CHECK = f"""
import pathlib, varno
print(pathlib.Path(varno.__file__).parent)
print(varno.__version__)
problem = varno.Problem.read(*{instance("P-n16-k8")!r})
print([run.cost for run in varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2]).runs])
"""


def test_pip_install_into_a_fresh_venv(tmp_path):
    source = tmp_path / "source"
    shutil.copytree(ROOT, source, ignore=SKIPPED)
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    environment = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL="2")
    environment.pop("PYTHONPATH", None)
    subprocess.run(
        [str(venv / "bin" / "pip"), "install", "--no-build-isolation", "--no-index", "--no-deps", str(source)],
        check=True,
        env=environment,
        capture_output=True,
    )

    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    done = subprocess.run(
        [str(venv / "bin" / "python"), "-c", CHECK], cwd=elsewhere, env=environment, capture_output=True, text=True
    )
    assert done.returncode == 0, done.stderr
    package_line, version, costs = done.stdout.splitlines()
    assert version == project_version()
    package = os.path.realpath(package_line)
    assert package.startswith(os.path.realpath(venv)), package
    names = {name for name in os.listdir(package) if name != "__pycache__"}
    modules = {name for name in names if name.startswith("_varno.") and name.endswith(".so")}
    assert len(modules) == 1
    assert names - modules == {
        "__init__.py",
        "_compare.py",
        "_display.py",
        "_optional.py",
        "_progress.py",
        "_reference.py",
        "_solve.py",
        "_study.py",
        "_varno.pyi",
        "_vrplib.py",
        "exact.py",
        "plotting.py",
        "py.typed",
    }
    # The exact solver's program, a console script of the package.
    assert (venv / "bin" / "varno-exact").is_file()

    import varno  # the build folder's, for the same runs

    problem = varno.Problem.read(*instance("P-n16-k8"))
    expected = [run.cost for run in varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2]).runs]
    assert costs == str(expected)
    assert list(elsewhere.iterdir()) == []


# No package index, and none of this machine's pip configuration, so that nothing comes from elsewhere.
OFFLINE = ["--no-build-isolation", "--no-index", "--no-deps"]


@pytest.mark.parametrize(
    "system_site_packages, cmake_version, missing, present",
    [
        # A venv of its own: the setuptools that venv puts in, without wheel or pybind11 (as in a
        # venv of another Python than Debian's, which cannot see Debian's packages).
        (False, "3.25.1", "pybind11", "CMake"),
        # Debian's packages, but no CMake on PATH, or one too old.
        (True, None, "CMake 3.20 or later on PATH", "pybind11"),
        (True, "3.18.4", "CMake 3.20 or later on PATH", "pybind11"),
    ],
    ids=["no-pybind11", "no-cmake", "old-cmake"],
)
def test_a_build_without_a_piece_stops_at_once_naming_it(
    tmp_path, system_site_packages, cmake_version, missing, present
):
    source = tmp_path / "source"
    shutil.copytree(ROOT, source, ignore=SKIPPED)
    venv = tmp_path / "venv"
    subprocess.run(
        [sys.executable, "-m", "venv", *(["--system-site-packages"] if system_site_packages else []), str(venv)],
        check=True,
    )
    environment = dict(os.environ, PIP_CONFIG_FILE=os.devnull)
    environment.pop("PYTHONPATH", None)
    # PATH holds nothing but a CMake that only tells its version, or not even that.
    tools = tmp_path / "tools"
    tools.mkdir()
    if cmake_version:
        (tools / "cmake").write_text(f"#!/bin/sh\necho 'cmake version {cmake_version}'\n")
        (tools / "cmake").chmod(0o755)
    environment["PATH"] = str(tools)
    done = subprocess.run(
        [str(venv / "bin" / "pip"), "install", *OFFLINE, str(source)],
        env=environment,
        capture_output=True,
        text=True,
        check=False,
    )
    assert done.returncode != 0
    message = next(line.strip() for line in done.stderr.splitlines() if "cannot build the module" in line)
    assert message.endswith(" missing."), message
    assert missing in message and present not in message, message
    offline_line = "/usr/bin/python3 -m venv --system-site-packages venv && venv/bin/pip install --no-build-isolation ."
    assert offline_line in done.stderr
    # nothing was configured or compiled
    assert not (source / "build").exists()
