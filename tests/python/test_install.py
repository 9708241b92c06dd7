"""pip installs the module from the project folder into a fresh venv, with no package index: the
build backend and pybind11 are Debian's, seen through --system-site-packages. It compiles the
libraries again, so CTest runs it as a test of its own (a few minutes on two cores)."""

import os
import shutil
import subprocess
import sys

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
        "_progress.py",
        "_varno.pyi",
        "plotting.py",
        "py.typed",
    }

    import varno  # the build folder's, for the same runs

    problem = varno.Problem.read(*instance("P-n16-k8"))
    expected = [run.cost for run in varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2]).runs]
    assert costs == str(expected)
    assert list(elsewhere.iterdir()) == []
