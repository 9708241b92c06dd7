#!/usr/bin/env bash
# The README's first command installs only what varno itself needs
# (scripts/setup.sh without options): the solver's sources may include no
# header of the kit's or the tests' libraries, and the project must configure
# without those libraries, leaving the kit and the tests out with a message
# and keeping the target varno. A machine that has them all (a developer's,
# CI's) would never notice otherwise.
# Usage: solver_alone_test.sh SOURCE_DIR CXX_COMPILER
set -euo pipefail
source_dir="$1"
cxx="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# The folders the target varno is built from.
solver_folders=(common input model search evolution checkpoint runs app)
for folder in "${solver_folders[@]}"; do
    [[ -d "$source_dir/src/$folder" ]] || {
        echo "src/$folder is gone: update the folders this test checks"
        status=1
    }
done
if hits="$(cd "$source_dir/src" && grep -rnE '^#include <(CLI|nlohmann|boost|gtest|gmock|benchmark|pybind11)/' \
    "${solver_folders[@]}")"; then
    echo "the solver includes headers that its set-up does not install:"
    echo "$hits"
    status=1
fi

if ! cmake -S "$source_dir" -B "$work/build" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON > "$work/configure.log" 2>&1; then
    echo "the project does not configure without the kit's and the tests' libraries:"
    cat "$work/configure.log"
    exit 1
fi
for expected in "varno-kit is left out: CLI11, nlohmann_json, Boost not found; bash scripts/setup.sh --kit" \
    "The tests are left out: CLI11, nlohmann_json, Boost, GoogleTest not found; bash scripts/setup.sh --test"; do
    if ! grep -qF -- "-- $expected" "$work/configure.log"; then
        echo "the configure output lacks: $expected"
        status=1
    fi
done
targets="$(cmake --build "$work/build" --target help)"
if ! grep -qE '^\.\.\. varno$' <<< "$targets"; then
    echo "no target varno without the kit's and the tests' libraries"
    status=1
fi
if grep -qE '^\.\.\. (varno-kit|.*_test)$' <<< "$targets"; then
    echo "targets that need the missing libraries are still there"
    status=1
fi
if ((status == 0)); then
    echo "solver alone: configures without the kit's and the tests' libraries"
fi
exit "$status"
