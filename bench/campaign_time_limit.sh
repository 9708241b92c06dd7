#!/usr/bin/env bash
# How long the tasks of a Slurm campaign with a time budget (-L) take, against
# the time limit varno-kit campaign --slurm derives from it: starts the
# one-node Slurm cluster of the tests (scripts/slurm_cluster.sh, as root),
# submits a campaign of the X instances of data/ and bench/data/, follows its
# tasks with scontrol until they have all ended, and prints one line per
# task (Slurm's state, run time and time limit; the runs' times as varno
# wrote them, and by how much the longest overshot -L), then stops the
# cluster. Before that it prints the limits the campaign derives for
# -L 3600 -j 2 and for the options given, from --dry-run.
#
# Usage: bash bench/campaign_time_limit.sh [--build DIR] [--techniques LIST] [--instance FILE]...
#                                          [-- VARNO_OPTIONS...]
#   --build DIR        where to build varno and varno-kit (Release; default build-bench)
#   --techniques LIST  as campaign takes it (default 1: one task per instance)
#   --instance FILE    instead of the five X instances (repeatable)
#   VARNO_OPTIONS      default: -L 60 -j 2 (with -L first: the lines read it from there)
#
# Each task takes the cores of its -j: with -L 60 -j 2, five rounds of a
# minute, about five and a half minutes a task; the node runs as many tasks
# at once as it has cores for (one on two cores: about half an hour for the
# five instances and one technique).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
techniques=1
instances=()
while (($# > 0)); do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --techniques) techniques="$2"; shift 2 ;;
        --instance) instances+=("$(realpath "$2")"); shift 2 ;;
        --) shift; break ;;
        *) echo "usage: $0 [--build DIR] [--techniques LIST] [--instance FILE]... [-- VARNO_OPTIONS...]" >&2
           exit 2 ;;
    esac
done
options=("$@")
((${#options[@]} > 0)) || options=(-L 60 -j 2)
[[ "${options[0]}" == -L ]] || { echo "$0: the varno options begin with -L N" >&2; exit 2; }
budget="${options[1]}"
((${#instances[@]} > 0)) || instances=("$root/data/X-n101-k25.vrp" "$root/data/X-n200-k36.vrp"
    "$root/bench/data/X-n303-k21.vrp" "$root/bench/data/X-n502-k39.vrp" "$root/bench/data/X-n1001-k43.vrp")

[[ "$(id -u)" == 0 ]] || { echo "$0: the one-node cluster runs slurmd as root" >&2; exit 1; }
echo "Building varno and varno-kit in $build" >&2
# A build folder configured before keeps its settings (its tests, say).
[[ -f "$build/CMakeCache.txt" ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" -j2 --target varno varno-kit > /dev/null
kit="$build/varno-kit"

scratch="$(mktemp -d)"
# munged wants every folder above its socket open to all.
chmod 755 "$scratch"
cluster="$scratch/cluster"
stop_cluster() {
    bash "$root/scripts/slurm_cluster.sh" stop "$cluster" > /dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap stop_cluster EXIT
bash "$root/scripts/slurm_cluster.sh" start "$cluster" > /dev/null
export SLURM_CONF="$cluster/slurm.conf"

# The campaign's own time limit for these instances and options, from --dry-run.
derived() {
    local dir="$scratch/dry-$RANDOM"
    "$kit" campaign --dir "$dir" --slurm --dry-run --techniques "$techniques" "${instances[@]}" -- "$@" \
        | sed -n 's/^--time=//p'
    rm -rf "$dir"
}
echo "Time limit derived for -L 3600 -j 2: $(derived -L 3600 -j 2)"
echo "Time limit derived for ${options[*]}: $(derived "${options[@]}")"

campaign="$scratch/campaign"
answer="$("$kit" campaign --dir "$campaign" --slurm --techniques "$techniques" "${instances[@]}" -- "${options[@]}")"
array="$(sed -n 's/^Submitted job array \([0-9]*\):.*/\1/p' <<< "$answer")"
[[ -n "$array" ]] || { echo "$answer" >&2; exit 1; }
echo "Submitted job array $array at $(date +%T); following it" >&2

# scontrol forgets a task some minutes after its end (MinJobAge): each task's
# last record is kept as it is seen.
declare -A record=()
while :; do
    left=0
    while IFS= read -r line; do
        task="$(grep -o ' ArrayTaskId=[0-9]*' <<< "$line" | cut -d= -f2)"
        [[ -n "$task" ]] || continue
        record[$task]="$line"
        state="$(grep -o ' JobState=[A-Z_]*' <<< "$line" | cut -d= -f2)"
        [[ "$state" == PENDING || "$state" == RUNNING || "$state" == COMPLETING || "$state" == CONFIGURING ]] \
            && left=$((left + 1))
    done < <(scontrol --oneliner show job "$array" 2> /dev/null)
    ((left == 0 && ${#record[@]} > 0)) && break
    sleep 5
done

field() { grep -o " $1=[^ ]*" <<< "$2" | cut -d= -f2; }
seconds_of() { awk -F'[-:]' '{ s = 0; if (NF == 4) s = $1 * 86400 + $2 * 3600 + $3 * 60 + $4;
    else s = $1 * 3600 + $2 * 60 + $3; print s }' <<< "$1"; }

printf '%-16s %-10s %9s %11s %9s %9s %9s %9s\n' job state task_s time_limit run_min run_med run_max overshoot
mapfile -t listed < "$campaign/slurm/tasks-1.tsv"
for task in $(printf '%s\n' "${!record[@]}" | sort -n); do
    line="${record[$task]}"
    folder="$(cut -f1 <<< "${listed[$((task - 1))]}")"
    spends=()
    for console in "$folder/console.txt" "$folder.partial/console.txt"; do
        [[ -f "$console" ]] && mapfile -t spends < <(sed -n 's/^every_time_spend\[[0-9]*\]=//p' "$console" | sort -g)
    done
    if ((${#spends[@]} > 0)); then
        median="$(printf '%s\n' "${spends[@]}" | awk '{ v[NR] = $1 } END {
            if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
        runs="$(printf '%9.1f %9.1f %9.1f %9.1f' "${spends[0]}" "$median" "${spends[-1]}" \
            "$(awk -v a="${spends[-1]}" -v b="$budget" 'BEGIN { print a - b }')")"
    else
        runs="$(printf '%9s %9s %9s %9s' - - - -)"
    fi
    printf '%-16s %-10s %9s %11s %s\n' "$(basename "$folder")" "$(field JobState "$line")" \
        "$(seconds_of "$(field RunTime "$line")")" "$(field TimeLimit "$line")" "$runs"
done
