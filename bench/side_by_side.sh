#!/usr/bin/env bash
# Invocations side by side in one folder, round after round: each round
# starts, in a fresh scratch folder, the techniques 1 to 4 on the same
# shared-route file, each with the default -K and with -K 0, -j 1 to 4, all at
# once, and counts what went missing: an invocation that did not exit 0, a
# summary line that is not there or not whole, a run block that is not whole
# in a run file. Prints one line per round with a loss, then the totals.
#
# Usage: bash bench/side_by_side.sh [--varno PATH] [--rounds N] [--instance NAME]
#
#   --varno PATH     the solver (default: build/varno of the working tree)
#   --rounds N       rounds (default 100)
#   --instance NAME  a sample of data/ (default A-n32-k5)
#
# Each invocation makes short runs (-I 2 -U 1), so that most of a round is the
# invocations' starts and ends, where they meet in the shared files. A busy
# machine makes losses likelier: run it beside a load as well.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
varno="$root/build/varno"
rounds=100
instance=A-n32-k5
while [ $# -gt 0 ]; do
    case "$1" in
        --varno) varno="$(realpath "$2")"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --instance) instance="$2"; shift 2 ;;
        *) sed -n '/^# Usage:/,/^# Each/{/^# Each/d; s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2; exit 2 ;;
    esac
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/varno_side_by_side.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cp "$root/data/$instance.vrp" "$root/data/${instance}_Gurobi.txt" "$scratch/"

invocations=0
lost_exits=0
lost_lines=0
broken_blocks=0
for ((round = 1; round <= rounds; ++round)); do
    dir="$scratch/round"
    rm -rf "$dir"
    mkdir -p "$dir"
    pids=()
    k=0
    for keep in 300 0; do
        for technique in 1 2 3 4; do
            k=$((k + 1))
            (cd "$dir" && exec "$varno" -c "$technique" -f "../$instance.vrp" -F "../${instance}_Gurobi.txt" \
                -I 2 -U 1 -K "$keep" -j "$technique" > "console.$k" 2>&1) &
            pids+=($!)
        done
    done
    round_exits=0
    for pid in "${pids[@]}"; do
        wait "$pid" || round_exits=$((round_exits + 1))
    done
    started=${#pids[@]}
    invocations=$((invocations + started))
    summary="$dir/output/all_final_output.csv"
    # A whole summary line begins with the instance's name and ends with the
    # transfer car count.
    whole=0
    [ -f "$summary" ] && whole="$(grep -c "^$instance(SA),.*,Transfer_Car_Number: [0-9]*,\$" "$summary" || true)"
    round_lines=$((started - whole))
    # Every run's block in each run file, whole: as many totals lines as blocks.
    round_blocks=0
    for file in "$dir/output/${instance}_output_file.csv" "$dir/${instance}_report.txt" \
        "$dir/${instance}_solution.csv"; do
        blocks=0
        [ -f "$file" ] && blocks="$(grep -c '^filename: ' "$file" || true)"
        round_blocks=$((round_blocks + 10 * started - blocks))
    done
    lost_exits=$((lost_exits + round_exits))
    lost_lines=$((lost_lines + round_lines))
    broken_blocks=$((broken_blocks + round_blocks))
    if [ "$round_exits" -ne 0 ] || [ "$round_lines" -ne 0 ] || [ "$round_blocks" -ne 0 ]; then
        echo "round $round: $round_exits exits not 0, $round_lines summary lines lost, $round_blocks run blocks missing"
        grep -h '\[ERROR\]' "$dir"/console.* | sed 's/^/  /' || true
    fi
done
echo "rounds $rounds, invocations per round $((invocations / rounds)), invocations $invocations," \
    "exits not 0 $lost_exits, summary lines lost $lost_lines, run blocks missing $broken_blocks"
