#!/usr/bin/env bash
# Answers "is the working tree faster than before, with the same results?":
# builds a base revision and the working tree (Release, the solver only), times
# both on the same arguments in alternating runs, each run in a fresh scratch
# folder, and prints one table of medians, the median of the pairwise speed-ups,
# peak memory and whether the summary lines agree (mean time aside).
#
# Usage: bash bench/compare.sh [--base REV] [--runs N] [--case NAME]...
#        bash bench/compare.sh [--base REV] [--runs N] --args "ARGS"
#        bash bench/compare.sh --same --args-a "ARGS" --args-b "ARGS" [--runs N]
#
#   --base REV     revision to compare against (default d26655a, the last
#                  commit before the current round of speed work); its build
#                  is cached in ${TMPDIR:-/tmp}/varno-bench-builds by commit hash
#   --runs N       pairs of runs per case (default 3)
#   --case NAME    one of the cases below; repeatable; all but the x*-young
#                  ones by default
#   --args "ARGS"  time this argument list instead of the cases; file paths
#                  relative to the project root (no quoting inside)
#   --same         time the working tree against itself with two argument
#                  lists, --args-a (column a) and --args-b (column b)
#
# The table goes to standard output, progress to standard error. Speed-up is
# the median over the pairs of base time / new time (a / b with --same); peak
# memory is the largest maximum resident set size that GNU time saw.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"

# The cases time the runs one at a time (-j 1), so that a figure is the work of
# the runs themselves whatever the machine's cores; a revision from before -j
# skips the option together with its value, as it does every unknown option.
# The x*-young cases, the speed targets of the local search's pruned scans on
# the larger instances of bench/data, run only when named with --case (a
# x1001-young run took about 150 s before them, and each invocation makes ten).
# Each run makes its initial generation and one step: -G 2 ends it there
# whether budgets end runs at a level's end (with -I 1, the first) or after
# the generation that reaches them, so old and new revisions do the same work.
default_cases=(a32-default a32-long m101-long m101 x200)
case_names=("${default_cases[@]}" x303-young x502-young x1001-young)
declare -A case_args=(
    [a32-default]="-j 1 -c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt"
    [a32-long]="-j 1 -c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt -U 10 -I 110"
    [m101-long]="-j 1 -c 1 -f data/M-n101-k10.vrp -F data/M-n101-k10_Gurobi.txt -U 3 -I 110"
    [m101]="-j 1 -c 1 -f data/M-n101-k10.vrp -F data/M-n101-k10_Gurobi.txt -U 0 -I 2"
    [x200]="-j 1 -c 1 -f data/X-n200-k36.vrp -F data/X-n200-k36_Gurobi.txt -U 0 -I 1"
    [x303-young]="-j 1 -c 1 -f bench/data/X-n303-k21.vrp -F bench/data/X-n303-k21_Gurobi.txt -U 0 -I 1 -G 2"
    [x502-young]="-j 1 -c 1 -f bench/data/X-n502-k39.vrp -F bench/data/X-n502-k39_Gurobi.txt -U 0 -I 1 -G 2"
    [x1001-young]="-j 1 -c 3 -f bench/data/X-n1001-k43.vrp -F bench/data/X-n1001-k43_Gurobi.txt -U 0 -I 1 -G 2"
)

usage() {
    sed -n '/^# Usage:/,/^# The table/{/^# The table/d; s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2
    echo "Cases: ${case_names[*]}" >&2
    exit 2
}

fail() {
    echo "compare.sh: $*" >&2
    exit 2
}

base=d26655a
base_given=no
runs=3
selected=()
custom=""
same=no
args_a=""
args_b=""
while (($#)); do
    case "$1" in
        --base) (($# >= 2)) || usage; base="$2"; base_given=yes; shift 2 ;;
        --runs) (($# >= 2)) || usage; runs="$2"; shift 2 ;;
        --case) (($# >= 2)) || usage; selected+=("$2"); shift 2 ;;
        --args) (($# >= 2)) || usage; custom="$2"; shift 2 ;;
        --args-a) (($# >= 2)) || usage; args_a="$2"; shift 2 ;;
        --args-b) (($# >= 2)) || usage; args_b="$2"; shift 2 ;;
        --same) same=yes; shift ;;
        -h | --help) usage ;;
        *) fail "unknown option $1 (see --help)" ;;
    esac
done

[[ "$runs" =~ ^[1-9][0-9]*$ ]] || fail "--runs needs a positive whole number"
for name in "${selected[@]}"; do
    [[ -n "${case_args[$name]+set}" ]] || fail "unknown case $name (cases: ${case_names[*]})"
done
if [[ "$same" == yes ]]; then
    [[ -n "$args_a" && -n "$args_b" ]] || fail "--same needs --args-a and --args-b"
    [[ "$base_given" == no && -z "$custom" && ${#selected[@]} -eq 0 ]] \
        || fail "--same takes only --args-a, --args-b and --runs"
else
    [[ -z "$args_a" && -z "$args_b" ]] || fail "--args-a and --args-b go with --same"
    [[ -z "$custom" || ${#selected[@]} -eq 0 ]] || fail "--args replaces the cases: give one or the other"
fi

bench_setup "$root"
new_program="$(bench_build_worktree "$root" "$root/build-compare")"
if [[ "$same" == yes ]]; then
    program_a="$new_program"
    label_a=a
    label_b=b
    ratio_label=a/b
    header=("a: working tree $args_a" "b: working tree $args_b")
else
    program_a="$(bench_build_revision "$root" "$base")"
    label_a=base
    label_b=new
    ratio_label=speed-up
    dirty=""
    git -C "$root" diff --quiet HEAD -- || dirty=" + uncommitted changes"
    header=("base: $(git -C "$root" rev-parse --short "$base^{commit}")"
        "new: working tree at $(git -C "$root" rev-parse --short HEAD)$dirty")
    if [[ -n "$custom" ]]; then
        header+=("custom: $custom")
    fi
fi
program_b="$new_program"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/varno-compare.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# Times one case: RUNS pairs, a before b in each pair, and prints its table row.
time_case() {
    local name="$1" words_a="$2" words_b="$3"
    local -a argv_a argv_b times_a=() times_b=() ratios=()
    local peak_a=0 peak_b=0 reference="" same_result=yes i side seconds peak summary
    read -r -a argv_a <<< "$words_a"
    read -r -a argv_b <<< "$words_b"
    bench_absolute_paths "$root" "${argv_a[@]}"
    argv_a=("${bench_words[@]}")
    bench_absolute_paths "$root" "${argv_b[@]}"
    argv_b=("${bench_words[@]}")
    for ((i = 1; i <= runs; i++)); do
        for side in a b; do
            local dir="$scratch/$name-$i-$side"
            if [[ "$side" == a ]]; then
                echo "$name: pair $i/$runs, $label_a" >&2
                bench_run "$dir" "$program_a" "${argv_a[@]}"
            else
                echo "$name: pair $i/$runs, $label_b" >&2
                bench_run "$dir" "$program_b" "${argv_b[@]}"
            fi
            read -r seconds peak < <(bench_time_figures "$dir/time.txt")
            summary="$(bench_summary_without_time "$dir")"
            if [[ -z "$reference" ]]; then
                reference="$summary"
            elif [[ "$summary" != "$reference" ]]; then
                same_result=no
            fi
            if [[ "$side" == a ]]; then
                times_a+=("$seconds")
                if ((peak > peak_a)); then peak_a="$peak"; fi
            else
                times_b+=("$seconds")
                if ((peak > peak_b)); then peak_b="$peak"; fi
            fi
            rm -rf "$dir"
        done
        ratios+=("$(awk -v a="${times_a[-1]}" -v b="${times_b[-1]}" 'BEGIN { print (b > 0 ? a / b : 0) }')")
    done
    awk -v n="$name" -v ta="$(bench_median "${times_a[@]}")" -v tb="$(bench_median "${times_b[@]}")" \
        -v r="$(bench_median "${ratios[@]}")" -v ma="$peak_a" -v mb="$peak_b" -v s="$same_result" 'BEGIN {
        printf "%-12s %8.2f %8.2f %8.2fx %10.1f %10.1f  %s\n", n, ta, tb, r, ma / 1024, mb / 1024, s }' >> "$scratch/table.txt"
}

if [[ "$same" == yes ]]; then
    time_case custom "$args_a" "$args_b"
elif [[ -n "$custom" ]]; then
    time_case custom "$custom" "$custom"
else
    ((${#selected[@]})) || selected=("${default_cases[@]}")
    for name in "${selected[@]}"; do
        time_case "$name" "${case_args[$name]}" "${case_args[$name]}"
    done
fi

printf '# %s\n' "${header[@]}"
printf '# %d pair(s) per case, alternating; times are medians in seconds; machine load not controlled\n' "$runs"
printf '%-12s %8s %8s %9s %10s %10s  %s\n' case "$label_a s" "$label_b s" "$ratio_label" \
    "$label_a MiB" "$label_b MiB" "same result"
cat "$scratch/table.txt"
