#!/usr/bin/env bash
# How far past its time budget each run goes: runs one invocation with -L in a
# fresh scratch folder and prints, per run, its every_time_spend, that time
# minus the budget, its Total_generation and its mean time per generation,
# then the median and the worst overshoot over the runs.
#
# Usage: bash bench/budget_overshoot.sh [--varno PATH | --rev REV] [--keep] -- VARNO_ARGS...
#
#   --varno PATH   the solver to measure (default: the working tree, built
#                  Release in build-compare/ as compare.sh builds it)
#   --rev REV      the solver as it was at a git revision, built once and kept
#                  in ${TMPDIR:-/tmp}/varno-bench-builds by commit hash
#   --keep         keep the scratch folder (its path goes to standard error)
#   VARNO_ARGS     the invocation, -L included (the last -L counts, as for
#                  varno); file paths relative to the project root
#
# Example, before and after, on the instances of bench/data:
#   bash bench/budget_overshoot.sh --rev main -- -c 1 -j 2 -L 60 \
#       -f bench/data/X-n502-k39.vrp -F bench/data/X-n502-k39_Gurobi.txt
#   bash bench/budget_overshoot.sh -- -c 1 -j 2 -L 60 \
#       -f bench/data/X-n502-k39.vrp -F bench/data/X-n502-k39_Gurobi.txt
# The table goes to standard output, progress to standard error.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"

usage() {
    sed -n '/^# Usage:/,/^# The table/{/^# The table/d; s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2
    exit 2
}

fail() {
    echo "budget_overshoot.sh: $*" >&2
    exit 2
}

program=""
rev=""
keep=no
while (($#)); do
    case "$1" in
        --varno) (($# >= 2)) || usage; program="$2"; shift 2 ;;
        --rev) (($# >= 2)) || usage; rev="$2"; shift 2 ;;
        --keep) keep=yes; shift ;;
        --) shift; break ;;
        -h | --help) usage ;;
        *) fail "unknown option $1 (see --help)" ;;
    esac
done
(($#)) || fail "no varno arguments after --"
[[ -z "$program" || -z "$rev" ]] || fail "--varno and --rev: give one or the other"

# The budget as varno reads it: option words in pairs, the later value counting.
budget=""
words=("$@")
for ((i = 0; i + 1 < ${#words[@]}; i += 2)); do
    [[ "${words[i]}" == -* ]] || break
    if [[ "${words[i]}" == -L ]]; then budget="${words[i + 1]}"; fi
done
[[ "$budget" =~ ^[1-9][0-9]*$ ]] || fail "the arguments need -L N with N > 0"

bench_setup "$root"
if [[ -n "$rev" ]]; then
    program="$(bench_build_revision "$root" "$rev")"
elif [[ -z "$program" ]]; then
    program="$(bench_build_worktree "$root" "$root/build-compare")"
fi
[[ -x "$program" && -f "$program" ]] || fail "$program is not a program"
# The invocation runs in the scratch folder.
[[ "$program" == /* ]] || program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/varno-overshoot.XXXXXX")"
if [[ "$keep" == yes ]]; then
    echo "Scratch folder: $scratch" >&2
else
    trap 'rm -rf "$scratch"' EXIT
fi

bench_absolute_paths "$root" "$@"
echo "Running $program ${bench_words[*]}" >&2
bench_run "$scratch/run" "$program" "${bench_words[@]}"
read -r wall _ < <(bench_time_figures "$scratch/run/time.txt")

# The console holds, per run in order, its totals and its time:
# "Total_generation : G", "avg once generation= A 秒", "every_time_spend[K]=S".
awk -v budget="$budget" -v wall="$wall" -v program="$program" -v args="${bench_words[*]}" '
    /^Total_generation : / { generations[++g] = $3 }
    /^avg once generation= / { split($0, part, "= "); split(part[2], value, " "); average[++a] = value[1] }
    /every_time_spend\[[0-9]+\]=/ {
        match($0, /every_time_spend\[[0-9]+\]=[0-9.]+/)
        split(substr($0, RSTART, RLENGTH), part, "=")
        spend[++s] = part[2]
    }
    END {
        if (s == 0) { print "budget_overshoot.sh: no run ended (see the console)" > "/dev/stderr"; exit 1 }
        printf "# %s %s\n", program, args
        printf "# budget -L %d s; invocation %.1f s wall clock\n", budget, wall
        printf "%4s %12s %10s %17s %15s\n", "run", "time s", "over s", "Total_generation", "s/generation"
        for (k = 1; k <= s; k++) {
            over[k] = spend[k] - budget
            printf "%4d %12.3f %10.3f %17d %15.3f\n", k, spend[k], over[k], generations[k], average[k]
        }
        # Sorted copy for the median.
        for (k = 1; k <= s; k++) sorted[k] = over[k]
        for (i = 2; i <= s; i++) {
            v = sorted[i]
            for (j = i - 1; j >= 1 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
            sorted[j + 1] = v
        }
        median = s % 2 ? sorted[(s + 1) / 2] : (sorted[s / 2] + sorted[s / 2 + 1]) / 2
        printf "overshoot over %d runs: median %.3f s, worst %.3f s\n", s, median, sorted[s]
    }' "$scratch/run/console.txt"
