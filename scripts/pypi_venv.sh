#!/usr/bin/env bash
# Makes a venv in DIR with the newest releases from PyPI that the module's tests, notebooks and
# tutorials use (constraints.txt pins them) and the module in it: the stack a user who follows the
# README's first install line has, next to Debian's.
#
# usage: scripts/pypi_venv.sh DIR [--module BUILD]
#
# Without --module, the module is installed from the project folder with pip (it compiles it:
# minutes), in pyenv's newest Python, or python3 without pyenv. With --module BUILD, the venv
# takes the module already compiled in the build folder BUILD (a .pth file names BUILD/python),
# in the newest Python whose extension ABI is that module's, pyenv's or python3 or the build's own.
# A DIR that exists is replaced.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    echo "usage: scripts/pypi_venv.sh DIR [--module BUILD]" >&2
    exit 2
}
(($# == 1 || $# == 3)) || usage
venv="$1"
build=""
if (($# == 3)); then
    [[ "$2" == --module ]] || usage
    build="$(cd "$3" && pwd)"
fi

# The Pythons to choose from, newest first: pyenv's, then the one on PATH.
pythons=()
pyenv_root="${PYENV_ROOT:-$HOME/.pyenv}"
if [[ -d "$pyenv_root/versions" ]]; then
    while read -r version; do
        [[ -x "$pyenv_root/versions/$version/bin/python3" ]] && pythons+=("$pyenv_root/versions/$version/bin/python3")
    done < <(ls "$pyenv_root/versions" | grep -E '^3\.[0-9]+\.[0-9]+$' | sort -t. -k1,1nr -k2,2nr -k3,3nr)
fi
command -v python3 >/dev/null && pythons+=("$(command -v python3)")
# Last, the Python the build folder's module was compiled for.
if [[ -n "$build" && -f "$build/CMakeCache.txt" ]]; then
    built_for="$(sed -n 's/^_\{0,1\}Python_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt" | head -n 1)"
    [[ -z "$built_for" ]] || pythons+=("$built_for")
fi

# The package's oldest Python, from pyproject.toml.
oldest="$(sed -n 's/^requires-python *= *">= *\([0-9.]*\)".*/\1/p' "$root/pyproject.toml")"
suffix=""
if [[ -n "$build" ]]; then
    module=("$build"/python/varno/_varno.*.so)
    [[ -e "${module[0]}" ]] || { echo "no compiled module in $build/python/varno: build it first" >&2; exit 1; }
    suffix="${module[0]#"$build"/python/varno/_varno}"
fi
python=""
for candidate in "${pythons[@]}"; do
    if "$candidate" - "$oldest" "$suffix" <<'PY'
import sys, sysconfig
oldest = tuple(int(part) for part in sys.argv[1].split(".") if part)
wanted = sys.argv[2]
# venv and ensurepip are left out of some distributions' Pythons.
import venv, ensurepip  # noqa: F401
abi = not wanted or sysconfig.get_config_var("EXT_SUFFIX") == wanted
sys.exit(0 if sys.version_info[:len(oldest)] >= oldest and abi else 1)
PY
    then
        python="$candidate"
        break
    fi
done
if [[ -z "$python" ]]; then
    abi=""
    [[ -z "$suffix" ]] || abi=" and the extension ABI of the build's module ($suffix)"
    echo "no Python >= $oldest with venv$abi found (pyenv or python3)" >&2
    exit 1
fi

rm -rf "$venv"
"$python" -m venv "$venv"
venv="$(cd "$venv" && pwd)"
# Nothing of the user's pip configuration or site-packages.
export PIP_CONFIG_FILE=/dev/null PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONNOUSERSITE=1
"$venv/bin/python" -m pip install -q -r "$root/constraints.txt"
if [[ -n "$build" ]]; then
    site="$("$venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')"
    echo "$build/python" >"$site/varno-build.pth"
else
    # The plain install of the project, as a user makes it.
    "$venv/bin/python" -m pip install -q -c "$root/constraints.txt" "$root"
fi
"$venv/bin/python" - <<'PY'
import importlib.metadata as metadata
import sys
import varno
names = ["numpy", "pandas", "matplotlib", "joblib", "dask", "distributed", "pytest", "nbclient", "ipykernel"]
print(f"Python {sys.version.split()[0]}, varno {varno.__version__} from {varno.__file__}")
print(", ".join(f"{name} {metadata.version(name)}" for name in names))
PY
