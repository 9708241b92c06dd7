#!/usr/bin/env bash
# What a user without a compiler gets, built and tried as a packager and that
# user would: the source package; one wheel built from it alone in an empty
# folder, repaired to a manylinux policy, installed without a package index
# into a fresh venv of another interpreter (Debian's, of the same CPython
# minor as the build's, so of the same ABI), where the README's Python
# example, a golden case and a campaign's choice of program run with no
# compiler or CMake on PATH; and the static programs' tarball, unpacked in an
# empty folder, printing the golden bytes with nothing on PATH.
#
# usage: scripts/check_dist.sh [BUILD_DIR]   (a Release build folder, for the
# static programs' links; default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-build}"
export CMAKE_BUILD_PARALLEL_LEVEL="${JOBS:-2}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 -m venv "$work/tools"
"$work/tools/bin/pip" install -q --disable-pip-version-check -r scripts/release-tools.txt
export PATH="$work/tools/bin:$PATH"

# The source package, then the wheel from it alone.
bash scripts/make_sdist.sh "$work/sdist" "$work/tools/bin/python" > "$work/sdist.log"
sdist=("$work"/sdist/varno-*.tar.gz)
mkdir "$work/unpacked"
tar -xzf "${sdist[0]}" -C "$work/unpacked"
source_dir=("$work"/unpacked/varno-*)
"$work/tools/bin/python" -m build --wheel --outdir "$work/wheel" -C cmake.define.VARNO_PORTABLE=ON "${source_dir[0]}" \
    > "$work/wheel.log" 2>&1 || { tail -n 40 "$work/wheel.log"; exit 1; }
auditwheel repair -w "$work/repaired" "$work"/wheel/varno-*.whl > "$work/repair.log" 2>&1 \
    || { cat "$work/repair.log"; exit 1; }
wheel=("$work"/repaired/varno-*manylinux_*.whl)
echo "check_dist: $(basename "${wheel[0]}"), $(stat -c %s "${wheel[0]}") bytes"

# PATH for the user without a compiler: the venv's bin/ and the few tools a
# campaign's dry run and the checks need, nothing else of /usr/bin.
bare="$work/bare"
mkdir "$bare"
for tool in sh bash env; do
    ln -s "$(command -v "$tool")" "$bare/$tool"
done
venv="$work/venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
PIP_NO_INDEX=1 PIP_CONFIG_FILE=/dev/null "$venv/bin/pip" install -q --disable-pip-version-check --no-index "${wheel[0]}"
stripped="$venv/bin:$bare"
for tool in cc c++ gcc g++ clang++ cmake; do
    if PATH="$stripped" command -v "$tool" > /dev/null; then
        echo "check_dist: $tool is on the stripped PATH" >&2
        exit 1
    fi
done
mkdir "$work/user"
ln -s "$root/data" "$work/user/data"
readme_example="$(/usr/bin/python3 -c 'import re, sys; print(re.findall(r"```python\n(.*?)```", open(sys.argv[1]).read(), re.S)[0])' README.md)"
(cd "$work/user" && env -i HOME="$work/user" PATH="$stripped" "$venv/bin/python" -c "$readme_example" > /dev/null)
echo "check_dist: the README's Python example runs from the wheel"
python3 tests/dist/golden_case.py "$venv/bin/varno"
# Built from the source package alone, the programs still name the commit.
commit="$(git rev-parse --verify HEAD)"
for program in varno varno-kit; do
    if ! "$venv/bin/$program" --version | grep -qF "$commit"; then
        echo "check_dist: $program from the wheel does not name commit $commit:" >&2
        "$venv/bin/$program" --version >&2
        exit 1
    fi
done
echo "check_dist: the wheel's programs name the commit they come from"
# A campaign started from the venv runs the venv's varno.
(cd "$work/user" && env -i HOME="$work/user" PATH="$stripped" varno-kit campaign --dry-run --dir study --jobs 1 \
    --techniques 1 data/P-n16-k8.vrp -- -I 2 -U 1) > "$work/campaign.txt"
if ! grep -qxF "$venv/bin/varno" "$work/campaign.txt"; then
    echo "check_dist: the campaign does not run $venv/bin/varno:" >&2
    cat "$work/campaign.txt" >&2
    exit 1
fi
echo "check_dist: a campaign from the venv runs the venv's varno"

# The static programs.
bash scripts/build_dist.sh "$build" > "$work/dist.log"
tarball="$(tail -n 1 "$work/dist.log")"
echo "check_dist: $tarball, $(stat -c %s "$tarball") bytes"
mkdir "$work/unpack"
tar -xzf "$tarball" -C "$work/unpack"
programs=("$work"/unpack/varno-*-linux-x86_64)
for case in P-n16-k8 A-n32-k5; do
    python3 tests/dist/golden_case.py "${programs[0]}/varno" "$case"
done
(cd "$work/unpack" && env -i PATH="$work/unpack" "${programs[0]}/varno-kit" --help | grep -q "Usage: varno-kit")
echo "check_dist: the static varno-kit runs"
