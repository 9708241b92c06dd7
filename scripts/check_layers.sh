#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use.
# Each folder may use exactly the folders listed for it, with no exception:
# the core (common to evolution) a line, each on those before it; the
# engine's checkpoints and runs on the core; the results layer (the records
# of runs and studies that every front-end reads and writes) on the core
# beside the engine, not on it; then the front-ends: the solver's command
# line on the engine, the kit on the results (never on the engine), and the
# Python module on both, beside the command line and the kit rather than on
# them. Checks the tree it is given (the project's src/ by default).
set -euo pipefail
cd "${1:-$(dirname "$0")/../src}"

core="common input model search evolution"
may_use() {
    case "$1" in
        common) echo "" ;;
        input) echo "common" ;;
        model) echo "common input" ;;
        search) echo "common input model" ;;
        evolution) echo "common input model search" ;;
        checkpoint) echo "$core" ;;
        runs) echo "$core checkpoint" ;;
        results) echo "$core" ;;
        app) echo "$core checkpoint runs" ;;
        kit) echo "$core results" ;;
        python) echo "$core checkpoint runs results" ;;
        *) echo "-" ;;
    esac
}

status=0
for folder in */; do
    folder="${folder%/}"
    allowed=" $(may_use "$folder") "
    if [[ "$allowed" == " - " ]]; then
        echo "src/$folder: a folder the layer order does not know"
        status=1
        continue
    fi
    while IFS= read -r hit; do
        file="${hit%%:*}"
        used="$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<< "$hit")"
        [[ "$used" == "$folder" ]] && continue
        if [[ "$allowed" != *" $used "* ]]; then
            echo "$file includes a header of $used/, which $folder/ may not use"
            status=1
        fi
    done < <(grep -rnE '^#include "[^/"]+/' "$folder" || true)
done

# The command line's parser belongs to the programs: the results and the
# module, which the kit and Python share, read no command line.
while IFS= read -r hit; do
    echo "src/${hit%%:*} includes CLI11, which only the programs may use"
    status=1
done < <(grep -rnE '^#include <CLI/' results python 2>/dev/null || true)

# Within results and within kit, the same rule one level down. In results:
# the records (readers, writers, messages) at the bottom, the map drawing on
# them, the campaign folder's files on the records, the study reader and its
# statistics on all three. In kit: the charts at the bottom, the campaign's
# machinery on them, the study reports on both; the commands, and the command
# line that lists them, may use anything.
part_rank() {
    case "$1" in
        results/records/*) echo 0 ;;
        results/draw/*) echo 1 ;;
        results/campaign/*) echo 2 ;;
        results/study/*) echo 3 ;;
        kit/draw/*) echo 0 ;;
        kit/campaign/*) echo 1 ;;
        kit/report/*) echo 2 ;;
        kit/commands/*) echo 3 ;;
        *) echo -1 ;;
    esac
}
while IFS= read -r file; do
    case "$file" in
        kit/commands/* | kit/cli.* | kit/main.cpp) continue ;;
    esac
    own="$(part_rank "$file")"
    if ((own < 0)); then
        echo "src/$file: a folder of ${file%%/*} the layer order does not know"
        status=1
        continue
    fi
    while IFS= read -r used; do
        [[ "${used%%/*}" == "${file%%/*}" ]] || continue
        if (($(part_rank "$used") < 0 || $(part_rank "$used") > own)); then
            echo "src/$file includes $used, which its part of ${file%%/*} may not use"
            status=1
        fi
    done < <(sed -nE 's/^#include "((kit|results)\/[^"]+)".*/\1/p' "$file")
done < <(find kit results -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
exit "$status"
