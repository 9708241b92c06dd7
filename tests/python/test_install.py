"""The install without a package index that needs nothing but Debian's packages, run as the Getting
started page gives it: the CMake build installs the module and the two programs into a fresh venv.
It compiles the libraries again, so CTest runs it as a test of its own (a few minutes on two
cores). A build that lacks a piece stops while configuring, with one message naming it."""

import os
import re
import shutil
import subprocess
import sys

import pytest

from conftest import ROOT, instance, project_version

SKIPPED = shutil.ignore_patterns(".git", "build*", "__pycache__", "*.egg-info", "output", ".pytest_cache", "venv*")
CMAKE = os.environ.get("VARNO_CMAKE", "cmake")

CHECK = f"""
import pathlib, varno
print(pathlib.Path(varno.__file__).parent)
print(varno.__version__)
problem = varno.Problem.read(*{instance("P-n16-k8")!r})
print([run.cost for run in varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2]).runs])
"""


def offline_lines():
    """The page's lines of the install from Debian's packages alone."""
    page = (ROOT / "docs" / "getting-started.md").read_text()
    section = page.split("\n## The Python module\n", 1)[1].split("\n## ", 1)[0]
    blocks = [body for body in re.findall(r"```sh\n(.*?)```", section, re.S) if "VARNO_PYTHON_INSTALL" in body]
    assert len(blocks) == 1, blocks
    return blocks[0].splitlines()


def environment_without_index(tmp_path):
    # No package index and none of this machine's pip configuration or home, so nothing comes from elsewhere.
    home = tmp_path / "home"
    home.mkdir()
    environment = dict(os.environ, PIP_NO_INDEX="1", PIP_CONFIG_FILE=os.devnull, HOME=str(home))
    environment["PATH"] = os.pathsep.join([os.path.dirname(os.path.abspath(CMAKE)), environment.get("PATH", "")])
    environment.pop("PYTHONPATH", None)
    return environment


def test_the_debian_only_install_into_a_fresh_venv(tmp_path):
    source = tmp_path / "source"
    shutil.copytree(ROOT, source, ignore=SKIPPED)
    environment = environment_without_index(tmp_path)
    for line in offline_lines():
        done = subprocess.run(["bash", "-ec", line], cwd=source, env=environment, capture_output=True, text=True)
        assert done.returncode == 0, f"{line}\n{done.stdout[-3000:]}\n{done.stderr[-3000:]}"
    venv = source / "venv"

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
        "_version.py",
        "_vrplib.py",
        "exact.py",
        "plotting.py",
        "py.typed",
    }
    # The programs beside the venv's python, as pip puts a wheel's, and the exact solver's.
    for program in ["varno", "varno-kit", "varno-exact"]:
        shown = subprocess.run([str(venv / "bin" / program), "--help"], capture_output=True, text=True, check=False)
        assert "sage" in shown.stdout + shown.stderr, program

    import varno  # the build folder's, for the same runs

    problem = varno.Problem.read(*instance("P-n16-k8"))
    expected = [run.cost for run in varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2]).runs]
    assert costs == str(expected)
    assert list(elsewhere.iterdir()) == []


@pytest.mark.parametrize(
    "options, environment_change, named",
    [
        # PATH holds CMake alone, and CXX names nothing.
        ([], {"PATH": "TOOLS", "CXX": None}, "needs a C++20 compiler"),
        # pip's build environment names the compiler of the Python's own build.
        ([], {"PATH": "TOOLS", "CXX": "x86_64-linux-gnu-g++"}, "needs a C++20 compiler"),
        (["-DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON"], {}, "needs OpenSSL's libcrypto (Debian: libssl-dev"),
        ([], {"PKG_CONFIG_LIBDIR": "EMPTY", "PKG_CONFIG_PATH": None}, "needs the zstd library (Debian: libzstd-dev"),
        (["-DVARNO_PYTHON=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON"], {}, "needs pybind11 2.10 or later"),
        (["-DVARNO_PYTHON=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON"], {}, "CLI11 not found"),
        (["-DVARNO_PORTABLE=ON", "-DVARNO_CRYPTO_ARCHIVE=VARNO_CRYPTO_ARCHIVE-NOTFOUND",
          "-DCMAKE_FIND_LIBRARY_SUFFIXES=.so"], {}, "static libraries of libssl-dev"),
    ],
    ids=["compiler", "compiler-in-cxx", "openssl", "zstd", "pybind11", "kit-package", "static-openssl"],
)
def test_a_build_without_a_piece_stops_naming_it(tmp_path, options, environment_change, named):
    tools = tmp_path / "tools"
    tools.mkdir()
    (tools / "cmake").symlink_to(shutil.which(CMAKE) or CMAKE)
    empty = tmp_path / "empty"
    empty.mkdir()
    environment = dict(os.environ)
    for name, value in environment_change.items():
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = {"TOOLS": str(tools), "EMPTY": str(empty)}.get(value, value)
    done = subprocess.run(
        [str(tools / "cmake"), "-S", str(ROOT), "-B", str(tmp_path / "build"), "-DBUILD_TESTING=OFF",
         "-DVARNO_DOCS=OFF", *options],
        env=environment,
        capture_output=True,
        text=True,
        check=False,
    )
    assert done.returncode != 0
    errors = re.findall(r"CMake Error[^\n]*:\n(.*?)\n\n", done.stderr, re.S)
    # One message, and it names the piece (and not a page of CMake's own diagnostics).
    assert len(errors) == 1, done.stderr
    assert named in " ".join(errors[0].split()), done.stderr
