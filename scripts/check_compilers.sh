#!/usr/bin/env bash
# Builds the program with g++ 12 and with clang 14, each at -O2 and at
# -O3 -march=native, and runs on each build the tests that pin its output
# bytes: the golden files, the end-to-end runs and the distance rounding
# (the golden instances have whole-number coordinates only). Every build is
# to print exactly the same bytes; one build folder build-cc-NAME per build.
#
# usage: scripts/check_compilers.sh [NAME...]
#   NAME: gcc-O2 gcc-O3-native clang-O2 clang-O3-native (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test --clang

names=("$@")
if ((${#names[@]} == 0)); then
    names=(gcc-O2 gcc-O3-native clang-O2 clang-O3-native)
fi

failed=()
for name in "${names[@]}"; do
    case "$name" in
        gcc-*) cxx="$(command -v g++-12 || command -v g++)" ;;
        clang-*) cxx="$(command -v clang++-14 || command -v clang++)" ;;
        *) echo "unknown build $name" >&2 && exit 2 ;;
    esac
    case "$name" in
        *-O2) flags="-O2 -DNDEBUG" ;;
        *-O3-native) flags="-O3 -march=native -DNDEBUG" ;;
        *) echo "unknown build $name" >&2 && exit 2 ;;
    esac
    build="build-cc-$name"
    echo "== $name: $("$cxx" --version | head -n 1), $flags"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_CXX_FLAGS_RELEASE="$flags" -DVARNO_WERROR=ON >/dev/null
    cmake --build "$build" -j"${VARNO_JOBS:-2}" --target varno golden_regression_test app_end_to_end_test input_instance_reader_test
    if ! ctest --test-dir "$build" -j"${VARNO_JOBS:-2}" --output-on-failure -R 'Golden|EndToEnd|DistanceMatrix'; then
        failed+=("$name")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "different bytes from: ${failed[*]}"
    exit 1
fi
echo "the same bytes from: ${names[*]}"
