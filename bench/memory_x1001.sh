#!/usr/bin/env bash
# Reports the peak memory of one run on X-n1001-k43, for a base revision and
# the working tree. An invocation makes ten runs; each side is started with
# the shortest settings, one run at a time (-j 1 -c 1 -U 0 -I 1; a revision
# from before -j skips the option with its value), and stopped
# once the first run has finished (its totals in the solution file, or
# every_time_cost[1] on the console, whichever shows first): the peak resident
# memory measured by GNU time is then one run's peak plus the program's fixed
# part. One run at this size takes minutes; the sides run one after the other.
#
# Usage: bash bench/memory_x1001.sh [--base REV] [--side base|new|both]
#                                   [--instance NAME] [--timeout SECONDS]
#
#   --base REV        revision to compare against (default 579c2c3), built
#                     and cached as by bench/compare.sh
#   --side S          measure only the base or only the working tree
#   --instance NAME   another instance (files NAME.vrp and NAME_Gurobi.txt in
#                     bench/data/ or data/), e.g. to try the script quickly
#   --timeout SECONDS stop a side after this long even if its first run has
#                     not finished; its figure is then marked as a lower bound
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"

usage() {
    sed -n '/^# Usage:/,/^set -euo/{/^set -euo/d; s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2
    exit 2
}

fail() {
    echo "memory_x1001.sh: $*" >&2
    exit 2
}

base=579c2c3
sides=(base new)
instance=X-n1001-k43
limit=0
while (($#)); do
    case "$1" in
        --base) (($# >= 2)) || usage; base="$2"; shift 2 ;;
        --side)
            (($# >= 2)) || usage
            case "$2" in
                base | new) sides=("$2") ;;
                both) sides=(base new) ;;
                *) fail "--side takes base, new or both" ;;
            esac
            shift 2
            ;;
        --instance) (($# >= 2)) || usage; instance="$2"; shift 2 ;;
        --timeout) (($# >= 2)) || usage; limit="$2"; shift 2 ;;
        -h | --help) usage ;;
        *) fail "unknown option $1 (see --help)" ;;
    esac
done
[[ "$limit" =~ ^[0-9]+$ ]] || fail "--timeout needs a whole number of seconds"

data=""
for folder in "$root/bench/data" "$root/data"; do
    if [[ -f "$folder/$instance.vrp" && -f "$folder/${instance}_Gurobi.txt" ]]; then
        data="$folder"
        break
    fi
done
[[ -n "$data" ]] || fail "no $instance.vrp with ${instance}_Gurobi.txt in bench/data/ or data/"

bench_setup "$root"
declare -A program
for side in "${sides[@]}"; do
    if [[ "$side" == base ]]; then
        program[base]="$(bench_build_revision "$root" "$base")"
    else
        program[new]="$(bench_build_worktree "$root" "$root/build-compare")"
    fi
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/varno-memory.XXXXXX")"
solver_pid=""
cleanup() {
    if [[ -n "$solver_pid" ]]; then
        kill "$solver_pid" 2> /dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# Runs one side until its first run has finished (or the program ends, or the
# time limit passes) and appends its row to the table.
measure() {
    local side="$1"
    local dir="$scratch/$side"
    mkdir -p "$dir"
    echo "$instance: $side (${program[$side]})" >&2
    (cd "$dir" && exec /usr/bin/time -v -o time.txt "${program[$side]}" -j 1 -c 1 \
        -f "$data/$instance.vrp" -F "$data/${instance}_Gurobi.txt" -U 0 -I 1 < /dev/null > console.txt 2>&1) &
    local time_pid=$!
    local started=$SECONDS outcome=finished
    # The solver keeps its console in a large buffer, so the line that ends the
    # first run may reach the file much later; the run's solution file, written
    # whole when the run closes it, shows its totals line at once.
    while kill -0 "$time_pid" 2> /dev/null; do
        if grep -qs '^Total_Time :' "$dir/${instance}_solution.csv" \
            || grep -qs 'every_time_cost\[1\]=' "$dir/console.txt"; then
            outcome="first run"
        elif ((limit > 0 && SECONDS - started >= limit)); then
            outcome="timeout (lower bound)"
        else
            sleep 0.2
            continue
        fi
        solver_pid="$(cat "/proc/$time_pid/task/$time_pid/children" 2> /dev/null || true)"
        solver_pid="${solver_pid%% *}"
        if [[ -n "$solver_pid" ]]; then
            kill "$solver_pid" 2> /dev/null || true
        fi
        break
    done
    local status=0
    wait "$time_pid" || status=$?
    solver_pid=""
    if [[ "$outcome" == finished && "$status" -ne 0 ]]; then
        tail -n 20 "$dir/console.txt" >&2
        echo "The solver failed on $instance ($side)" >&2
        return 1
    fi
    local seconds peak
    read -r seconds peak < <(bench_time_figures "$dir/time.txt")
    awk -v s="$side" -v t="$seconds" -v m="$peak" -v o="$outcome" 'BEGIN {
        printf "%-6s %10.1f %10.1f  %s\n", s, m / 1024, t, o }' >> "$scratch/table.txt"
}

for side in "${sides[@]}"; do
    measure "$side"
done

echo "# $instance, -j 1 -c 1 -U 0 -I 1; base: $(git -C "$root" rev-parse --short "$base^{commit}"), new: working tree at $(git -C "$root" rev-parse --short HEAD)"
printf "%-6s %10s %10s  %s\n" side "peak MiB" "s to stop" "stopped after"
cat "$scratch/table.txt"
