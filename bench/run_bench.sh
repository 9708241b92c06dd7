#!/usr/bin/env bash
# Times whole invocations of the solver with short annealing settings and
# reports generation steps per second and peak memory, runs the local-search
# micro-benchmark when it has been built, and times the runs one at a time
# (-j 1) against two side by side (-j 2): the wall-clock ratio a/b is the
# speed-up of two cores.
#
# Usage: bash bench/run_bench.sh [build-dir]      (default: build-bench)
# The build directory is configured as a Release build; the micro-benchmark is
# added when Google Benchmark is installed (bash scripts/setup.sh --bench).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
settings=(-I 20 -U 3)
instances=(A-n32-k5 M-n101-k10)

bash "$root/scripts/setup.sh"
if [[ ! -x /usr/bin/time ]]; then
    echo "Installing: time"
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends time
fi

bench_flag=OFF
if dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed'; then
    bench_flag=ON
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNO_BENCH="$bench_flag" -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" -j2 --target varno > /dev/null
if [[ "$bench_flag" == ON && -f "$root/bench/local_search_bench.cpp" ]]; then
    cmake --build "$build" -j2 --target local_search_bench > /dev/null
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

printf '%-12s %10s %12s %14s %14s %12s\n' instance seconds generations steps/second trials/second peak_KiB
for name in "${instances[@]}"; do
    dir="$scratch/$name"
    mkdir -p "$dir"
    (cd "$dir" && /usr/bin/time -v -o time.txt "$build/varno" -c 1 -f "$root/data/$name.vrp" \
        -F "$root/data/${name}_Gurobi.txt" "${settings[@]}" > console.txt)
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt")"
    seconds="$(awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }' <<< "$wall")"
    peak="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")"
    # Every run's total counts its initial generation, which is no step.
    generations="$(sed -n 's/^Total_generation : //p' "$dir/console.txt" | awk '{ s += $1 } END { print s }')"
    np="$(sed -n 's/^- NP: //p' "$dir/console.txt")"
    awk -v n="$name" -v t="$seconds" -v g="$generations" -v np="$np" -v m="$peak" 'BEGIN {
        steps = g - 10
        printf "%-12s %10.2f %12d %14.1f %14.0f %12d\n", n, t, g, steps / t, steps * np / t, m
    }'
done

if [[ -x "$build/local_search_bench" ]]; then
    echo
    (cd "$root" && "$build/local_search_bench")
else
    echo
    echo "local_search_bench not built (install Google Benchmark: bash scripts/setup.sh --bench)"
fi

echo
echo "Runs side by side on A-n32-k5: a = -j 1, b = -j 2; a/b is the wall-clock speed-up"
parallel_case="-c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt -U 3 -I 40"
bash "$root/bench/compare.sh" --same --runs "${PARALLEL_PAIRS:-3}" \
    --args-a "$parallel_case -j 1" --args-b "$parallel_case -j 2"
