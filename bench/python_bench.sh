#!/usr/bin/env bash
# Answers "does varno.solve cost more than varno for the same work?": times
# the program and the Python module of one build on the same runs, one run at
# a time (-j 1, jobs=1), in alternating rounds, each in a fresh scratch folder,
# and prints one table of medians with the ratio solve / varno. The module
# runs twice a round: writing the program's files into its folder
# (output_dir, the same work to the byte) and writing nothing. Then the
# module's import time, and how long Ctrl-C takes to stop a solve of the
# largest bundled instance.
#
# Usage: bash bench/python_bench.sh [--build DIR] [--runs N] [--case NAME]...
#
#   --build DIR   the build folder (default build; configured and built with
#                 the programs and the module when either is missing)
#   --runs N      rounds per case (default 3), and N x 10 imports, N Ctrl-Cs
#   --case NAME   a32-default or m101 (repeatable; both by default)
#
# The table goes to standard output, progress to standard error. Every round
# checks that the three give the same costs. Times are whole processes: the
# module's include the interpreter's start and the import.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"

declare -A case_args=(
    [a32-default]="-c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt"
    [m101]="-c 1 -f data/M-n101-k10.vrp -F data/M-n101-k10_Gurobi.txt -U 0 -I 2"
)
case_names=(a32-default m101)

usage() {
    sed -n '/^# Usage:/,/^# The table/{/^# The table/d; s/^# \{0,1\}//; p}' "${BASH_SOURCE[0]}" >&2
    exit 2
}

build="$root/build"
runs=3
selected=()
while (($#)); do
    case "$1" in
        --build) (($# >= 2)) || usage; build="$(cd "$2" && pwd)"; shift 2 ;;
        --runs) (($# >= 2)) || usage; runs="$2"; shift 2 ;;
        --case) (($# >= 2)) || usage; selected+=("$2"); shift 2 ;;
        -h | --help) usage ;;
        *) echo "python_bench.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "python_bench.sh: --runs needs a positive whole number" >&2; exit 2; }
for name in "${selected[@]}"; do
    [[ -n "${case_args[$name]+set}" ]] || { echo "python_bench.sh: unknown case $name (${case_names[*]})" >&2; exit 2; }
done
((${#selected[@]})) || selected=("${case_names[@]}")

python=/usr/bin/python3
bench_setup "$root"
if [[ ! -x "$build/varno" ]] || ! compgen -G "$build/python/varno/_varno*.so" > /dev/null; then
    echo "Building the program and the module in $build" >&2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNO_PYTHON=ON > /dev/null
    cmake --build "$build" -j2 --target varno _varno > /dev/null
fi
export PYTHONPATH="$build/python"

# The module's side of a case: the program's options as solve's keywords.
solver='
import sys, varno
options = dict(zip(sys.argv[2::2], sys.argv[3::2]))
problem = varno.Problem.read(options.pop("-f"), options.pop("-F"))
technique = int(options.pop("-c"))
names = {"-I": "iterations", "-U": "stall_limit", "-T": "start_temperature", "-C": "cooling_rate",
         "-G": "max_generations", "-L": "max_seconds"}
kinds = {"start_temperature": float, "cooling_rate": float}
settings = {names[k]: kinds.get(names[k], int)(v) for k, v in options.items()}
output_dir = "." if sys.argv[1] == "files" else None
result = varno.solve(problem, technique, jobs=1, output_dir=output_dir, **settings)
print(" ".join(str(run.cost) for run in result.runs))
'

scratch="$(mktemp -d "${TMPDIR:-/tmp}/varno-python-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# The costs of the ten runs from a program's console.
program_costs() {
    sed -n 's/^ every_time_cost\[[0-9]*\]=//p' "$1/console.txt" | tr '\n' ' ' | sed 's/ $//'
}

time_case() {
    local name="$1"
    local -a argv
    local -a t_program=() t_files=() t_none=() r_files=() r_none=()
    local same=yes i seconds costs reference
    read -r -a argv <<< "${case_args[$name]}"
    bench_absolute_paths "$root" "${argv[@]}"
    argv=("${bench_words[@]}")
    for ((i = 1; i <= runs; i++)); do
        echo "$name: round $i/$runs, varno" >&2
        # -K 0: the module keeps no checkpoint, and the program's (written and
        # synced at the start and the end) costs a few tenths of a second on
        # short cases, which is not the work being compared.
        bench_run "$scratch/$name-$i-program" "$build/varno" -j 1 -K 0 "${argv[@]}"
        read -r seconds _ < <(bench_time_figures "$scratch/$name-$i-program/time.txt")
        t_program+=("$seconds")
        reference="$(program_costs "$scratch/$name-$i-program")"
        for mode in files none; do
            echo "$name: round $i/$runs, varno.solve ($mode)" >&2
            local dir="$scratch/$name-$i-$mode"
            bench_run "$dir" "$python" -c "$solver" "$mode" "${argv[@]}"
            read -r seconds _ < <(bench_time_figures "$dir/time.txt")
            costs="$(cat "$dir/console.txt")"
            [[ "$costs" == "$reference" ]] || same=no
            if [[ "$mode" == files ]]; then
                t_files+=("$seconds")
                r_files+=("$(awk -v a="$seconds" -v b="${t_program[-1]}" 'BEGIN { print (b > 0 ? a / b : 0) }')")
                # The same work: the same files, times aside.
                if [[ "$(bench_summary_without_time "$dir")" != "$(bench_summary_without_time "$scratch/$name-$i-program")" ]]; then
                    same=no
                fi
            else
                t_none+=("$seconds")
                r_none+=("$(awk -v a="$seconds" -v b="${t_program[-1]}" 'BEGIN { print (b > 0 ? a / b : 0) }')")
            fi
            rm -rf "$dir"
        done
        rm -rf "$scratch/$name-$i-program"
    done
    awk -v n="$name" -v p="$(bench_median "${t_program[@]}")" -v f="$(bench_median "${t_files[@]}")" \
        -v z="$(bench_median "${t_none[@]}")" -v rf="$(bench_median "${r_files[@]}")" \
        -v rz="$(bench_median "${r_none[@]}")" -v s="$same" 'BEGIN {
        printf "%-12s %9.2f %11.2f %10.3f %11.2f %10.3f  %s\n", n, p, f, rf, z, rz, s }' >> "$scratch/table.txt"
}

for name in "${selected[@]}"; do
    time_case "$name"
done

# Import: the interpreter with the module against the interpreter alone.
imports=()
bare=()
for ((i = 1; i <= 10 * runs; i++)); do
    /usr/bin/time -f %e -o "$scratch/import.txt" "$python" -c "import varno" && imports+=("$(cat "$scratch/import.txt")")
    /usr/bin/time -f %e -o "$scratch/bare.txt" "$python" -c "pass" && bare+=("$(cat "$scratch/bare.txt")")
done

# Ctrl-C: a solve of X-n200-k36 with two runs side by side, interrupted once
# it is under way; the time from the signal to KeyboardInterrupt.
stops=()
for ((i = 1; i <= runs; i++)); do
    echo "Ctrl-C $i/$runs" >&2
    stops+=("$("$python" - "$root" << 'EOF'
import signal, subprocess, sys, time
root = sys.argv[1]
child = subprocess.Popen([sys.executable, "-c", f"""
import varno
problem = varno.Problem.read("{root}/data/X-n200-k36.vrp", "{root}/data/X-n200-k36_Gurobi.txt")
print("solving", flush=True)
try:
    varno.solve(problem, 1, jobs=2)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""], stdout=subprocess.PIPE, text=True)
child.stdout.readline()
time.sleep(3)
sent = time.monotonic()
child.send_signal(signal.SIGINT)
child.stdout.readline()
print(f"{time.monotonic() - sent:.3f}")
child.wait()
EOF
)")
done

printf '# build: %s (%s)\n' "$build" "$(git -C "$root" rev-parse --short HEAD)"
printf '# %d round(s) per case, alternating; times are medians in seconds; machine load not controlled\n' "$runs"
printf '%-12s %9s %11s %10s %11s %10s  %s\n' case "varno s" "files s" "files/varno" "none s" "none/varno" "same costs"
cat "$scratch/table.txt"
printf 'import varno: %.3f s (python3 alone %.3f s), median of %d\n' "$(bench_median "${imports[@]}")" \
    "$(bench_median "${bare[@]}")" "${#imports[@]}"
printf 'Ctrl-C to KeyboardInterrupt on X-n200-k36: %.3f s median, %.3f s at most, of %d\n' \
    "$(bench_median "${stops[@]}")" "$(printf '%s\n' "${stops[@]}" | sort -g | tail -n 1)" "${#stops[@]}"
