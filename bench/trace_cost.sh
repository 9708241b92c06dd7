#!/usr/bin/env bash
# The cost of the trace file: -A 1 against -A 0 on the working tree, with the
# same results, on A-n32-k5 at the default settings and on X-n200-k36 with
# -G 3 (the initial generation and two steps, where the clock is read for
# every row written). The target: within 1 % (speed-up a/b of at least 0.99).
#
# Usage: bash bench/trace_cost.sh [--runs N]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=(--runs 3)
if (($# == 2)) && [[ "$1" == --runs ]]; then runs=(--runs "$2"); elif (($# != 0)); then
    sed -n '/^# Usage:/{s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2
    exit 2
fi

a32="-j 1 -c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt"
x200="-j 1 -c 1 -f data/X-n200-k36.vrp -F data/X-n200-k36_Gurobi.txt -G 3"
for args in "$a32" "$x200"; do
    bash "$root/bench/compare.sh" --same --args-a "$args -A 1" --args-b "$args -A 0" "${runs[@]}"
done
