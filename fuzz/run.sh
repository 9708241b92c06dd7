#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS
# (default 60) over a fresh copy of its committed corpus, from the project's
# root so that the command-line seeds find the sample files. The copy gains
# whatever new inputs the fuzzer finds; the committed corpus stays as it is.
# Any crash, leak, hang, sanitizer report or error without a message fails:
# the input that found it is left in build-fuzz/findings/TARGET/.
#
# usage: fuzz/run.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --clang

seconds="${1:-60}"
shift || true
build=build-fuzz
cxx="$(command -v clang++-14 || command -v clang++)"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" -DVARNO_FUZZ=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"${VARNO_JOBS:-2}" --target fuzz_targets

targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

failed=()
for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    rm -rf "$work" "$findings"
    mkdir -p "$work" "$findings"
    cp -a "fuzz/corpus/$target/." "$work/"
    echo "== $target: ${seconds} s"
    # -timeout: one input running for 10 s is a hang. Leak detection is on
    # by default with the address sanitizer; it is named so that nobody
    # turns it off by accident.
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -detect_leaks=1 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" > "$build/$target.log" 2>&1; then
        failed+=("$target")
        tail -n 60 "$build/$target.log"
        echo "== $target FAILED; the input: $(ls "$findings" | head -n 1)"
    else
        grep -aE '^stat::(number_of_executed_units|new_units_added)' "$build/$target.log" || true
    fi
done

if ((${#failed[@]} > 0)); then
    echo "fuzzing found faults in: ${failed[*]}"
    exit 1
fi
echo "fuzzing found nothing"
