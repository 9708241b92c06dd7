#!/usr/bin/env bash
# The release's wheels: one per supported CPython, each built from the source
# package alone (as an index or a packager builds it), linked with OpenSSL and
# zstd inside (VARNO_PORTABLE) and repaired by auditwheel to the widest
# manylinux policy that this machine's glibc and C++ runtime allow; then the
# source package and the static programs' tarball beside them in dist/.
# Each wheel compiles everything again: minutes per Python.
#
# usage: scripts/build_wheels.sh [PYTHON...]
#   (default: the pyenv CPythons 3.9 to 3.13 under ~/.pyenv/versions)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
export CMAKE_BUILD_PARALLEL_LEVEL="${JOBS:-2}"

pythons=("$@")
if ((${#pythons[@]} == 0)); then
    for minor in 9 10 11 12 13; do
        # The newest patch release: versions sort by number (3.9.10 after 3.9.9).
        mapfile -t found < <(printf '%s\n' "$HOME"/.pyenv/versions/3."$minor".*/bin/python3 | sort -V)
        if [[ ! -x "${found[-1]}" ]]; then
            echo "build_wheels: no CPython 3.$minor under ~/.pyenv/versions (name the Pythons to build for)" >&2
            exit 1
        fi
        pythons+=("${found[-1]}")
    done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 -m venv "$work/tools"
"$work/tools/bin/pip" install -q --disable-pip-version-check -r scripts/release-tools.txt
export PATH="$work/tools/bin:$PATH"

mkdir -p dist
bash scripts/make_sdist.sh dist "$work/tools/bin/python" > "$work/sdist.log"
version="$(sed -n 's/^version *= *"\([^"]*\)".*/\1/p' pyproject.toml | head -n 1)"
mkdir "$work/unpacked"
tar -xzf "dist/varno-$version.tar.gz" -C "$work/unpacked"

for python in "${pythons[@]}"; do
    tag="$("$python" -c 'import sys; print(f"cp{sys.version_info[0]}{sys.version_info[1]}")')"
    echo "build_wheels: $tag ($python)"
    rm -rf "$work/wheel"
    # build's own venv for the isolated build, made by the Python the wheel is for.
    "$python" -m venv "$work/build-$tag"
    "$work/build-$tag/bin/pip" install -q --disable-pip-version-check "$(grep '^build==' scripts/release-tools.txt)"
    "$work/build-$tag/bin/python" -m build --wheel --outdir "$work/wheel" -C cmake.define.VARNO_PORTABLE=ON \
        "$work/unpacked/varno-$version" > "$work/wheel-$tag.log" 2>&1 || { tail -n 40 "$work/wheel-$tag.log"; exit 1; }
    auditwheel repair -w "$work/repaired-$tag" "$work"/wheel/varno-*.whl > "$work/repair-$tag.log" 2>&1 \
        || { cat "$work/repair-$tag.log"; exit 1; }
    wheel=("$work/repaired-$tag"/varno-*.whl)
    # The wheel as its user gets it: a fresh venv of that Python, no package
    # index, no compiler or CMake on PATH; a solve and a golden case.
    "$python" -m venv "$work/try-$tag"
    PIP_NO_INDEX=1 PIP_CONFIG_FILE=/dev/null "$work/try-$tag/bin/pip" install -q --disable-pip-version-check \
        "${wheel[0]}"
    (cd "$work" && env -i HOME="$work" PATH="$work/try-$tag/bin" "$work/try-$tag/bin/python" -c \
        "import varno; p = varno.Problem.read('$root/data/P-n16-k8.vrp', '$root/data/P-n16-k8_Gurobi.txt'); \
print(varno.__version__, varno.solve(p, 1, iterations=3, stall_limit=1, seeds=[1, 2]).best.cost)")
    python3 tests/dist/golden_case.py "$work/try-$tag/bin/varno"
    mv "${wheel[0]}" dist/
done
bash scripts/build_dist.sh "${BUILD_DIR:-build}" > /dev/null
ls -l dist
