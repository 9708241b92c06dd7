#!/usr/bin/env bash
# Times varno-kit report on a campaign of 100 jobs (25 instances, techniques
# 1 to 4) and prints the median wall-clock time, the median peak memory (GNU
# time) and the size of report.html and stats.json. The instances are the
# samples of data/ under 25 names (copies, so that every size from 16 to 101
# customers is there five times); the jobs run with a generation budget
# (-G) so that the campaign takes minutes. The campaign is kept in
# ${TMPDIR:-/tmp} by budget and reused by later calls.
#
# Usage: bash bench/report_bench.sh [--budget G] [--repeat R] [--build DIR [--no-build]]
#
#   --budget G   the jobs' -G (default 10 generations per run, at 5 a level)
#   --repeat R   how many times the report is made (default 5)
#   --build DIR  the build folder (default build-bench-report)
#   --no-build   use the programs in DIR as they are
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"

usage() {
    sed -n '/^# Usage:/,/^set -euo/{/^set -euo/d; s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2
    exit 2
}

budget=10
no_build=0
repeat=5
build="$root/build-bench-report"
while (($#)); do
    case "$1" in
        --budget) budget="$2" && shift 2 ;;
        --repeat) repeat="$2" && shift 2 ;;
        --build) build="$(realpath "$2")" && shift 2 ;;
        --no-build) no_build=1 && shift ;;
        *) usage ;;
    esac
done

# The kit's libraries too, and GNU parallel for the campaign.
bench_setup "$root"
if ((!no_build)); then
    echo "Building varno and varno-kit in $build" >&2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
    cmake --build "$build" -j2 --target varno varno-kit > /dev/null
fi

work="${TMPDIR:-/tmp}/varno-report-bench-G$budget"
campaign="$work/study"
if [[ ! -f "$work/made" ]]; then
    rm -rf "$work" && mkdir -p "$work/data"
    samples=(P-n16-k8 A-n32-k5 F-n72-k4 M-n101-k10 X-n101-k25)
    for ((i = 0; i < 25; i++)); do
        sample="${samples[i % ${#samples[@]}]}"
        name="$sample-copy$i"
        cp "$root/data/$sample.vrp" "$work/data/$name.vrp"
        cp "$root/data/${sample}_Gurobi.txt" "$work/data/${name}_Gurobi.txt"
    done
    echo "Making the campaign of 100 jobs in $campaign (-G $budget; minutes)" >&2
    start=$SECONDS
    "$build/varno-kit" campaign --dir "$campaign" --jobs 2 --techniques 1,2,3,4 "$work"/data/*.vrp \
        -- -G "$budget" -U 100 -I 5 > "$work/campaign.txt" 2>&1
    echo "The campaign took $((SECONDS - start)) s" >&2
    touch "$work/made"
fi

seconds=()
peaks=()
for ((r = 1; r <= repeat; r++)); do
    /usr/bin/time -v -o "$work/time.txt" "$build/varno-kit" report "$campaign" > /dev/null
    read -r s p < <(bench_time_figures "$work/time.txt")
    seconds+=("$s")
    peaks+=("$p")
done
echo "varno-kit report on 100 jobs ($repeat runs): median $(bench_median "${seconds[@]}") s" \
    "(all: ${seconds[*]}), median peak memory $(bench_median "${peaks[@]}") KiB"
echo "report.html $(stat -c %s "$campaign/report.html") bytes, stats.json $(stat -c %s "$campaign/stats.json") bytes," \
    "runs.csv $(stat -c %s "$campaign/runs.csv") bytes"
