"""The module's build backend: setuptools' own (setup.py drives the project's CMake build), after a
look at what the build needs, so that a build without one of its pieces stops at once with one
message that names them, instead of failing half-way or with a message about something else (pip
into a venv of another Python than Debian's, with no package index). With an index, pip's build
isolation brings the pieces: those in pyproject.toml, and CMake when none on PATH will do."""

import importlib.util
import re
import shutil
import subprocess
import sys

CMAKE_MINIMUM = (3, 20)
# Fetched into the isolated build only when no CMake on PATH is recent enough.
CMAKE_REQUIREMENT = "cmake==3.31.6"
# setuptools builds wheels by itself from this version on; before it, it needs the package wheel.
SETUPTOOLS_WITH_WHEELS = (70, 1)

HOW = """With a package index, pip fetches what the build needs itself:
  python3 -m venv venv && venv/bin/pip install .
Without one, build with Debian's Python and its packages (bash scripts/setup.sh --test, or
apt-get install python3-venv python3-dev python3-setuptools python3-wheel python3-pybind11
pybind11-dev cmake), seen from the venv through --system-site-packages:
  /usr/bin/python3 -m venv --system-site-packages venv && venv/bin/pip install --no-build-isolation ."""


def _version(text):
    found = re.match(r"(\d+)\.(\d+)", text)
    return (int(found[1]), int(found[2])) if found else (0, 0)


def _cmake_version():
    cmake = shutil.which("cmake")
    if cmake is None:
        return None
    try:
        shown = subprocess.run([cmake, "--version"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    found = re.search(r"version (\S+)", shown)
    return _version(found[1]) if found else None


def _cmake_will_do():
    found = _cmake_version()
    return found is not None and found >= CMAKE_MINIMUM


def _missing_modules():
    missing = []
    if importlib.util.find_spec("setuptools") is None:
        missing.append("setuptools")
    else:
        from setuptools import __version__ as setuptools_version

        if _version(setuptools_version) < SETUPTOOLS_WITH_WHEELS and importlib.util.find_spec("wheel") is None:
            missing.append("wheel")
    if importlib.util.find_spec("pybind11") is None:
        missing.append("pybind11")
    return missing


def _stop_if_missing(missing):
    if missing:
        sys.exit(f"varno: {sys.executable} cannot build the module: {', '.join(missing)} missing.\n{HOW}")


def _check_all():
    missing = _missing_modules()
    if not _cmake_will_do():
        missing.append(f"CMake {'.'.join(map(str, CMAKE_MINIMUM))} or later on PATH")
    _stop_if_missing(missing)


def get_requires_for_build_wheel(config_settings=None):
    # Called before the build in an isolated environment, where CMake may still come.
    _stop_if_missing(_missing_modules())
    from setuptools import build_meta

    requires = list(build_meta.get_requires_for_build_wheel(config_settings))
    if not _cmake_will_do():
        requires.append(CMAKE_REQUIREMENT)
    return requires


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    _check_all()
    from setuptools import build_meta

    return build_meta.prepare_metadata_for_build_wheel(metadata_directory, config_settings)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    _check_all()
    from setuptools import build_meta

    return build_meta.build_wheel(wheel_directory, config_settings, metadata_directory)


def get_requires_for_build_sdist(config_settings=None):
    _stop_if_missing([name for name in _missing_modules() if name == "setuptools"])
    from setuptools import build_meta

    return build_meta.get_requires_for_build_sdist(config_settings)


def build_sdist(sdist_directory, config_settings=None):
    _stop_if_missing([name for name in _missing_modules() if name == "setuptools"])
    from setuptools import build_meta

    return build_meta.build_sdist(sdist_directory, config_settings)
