#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it in the
# stack, or of a folder beside it. Each folder may use only the folders listed
# before it; the two programs (app and kit) sit side by side on top, the
# solver's command line on the runs' engine and its checkpoints, and the
# Python module on top, beside the command line rather than on it: it drives
# the runs' engine and writes solutions and maps with the kit's records and
# drawing.
set -euo pipefail
cd "$(dirname "$0")/../src"

rank() {
    case "$1" in
        common) echo 0 ;;
        input) echo 1 ;;
        model) echo 2 ;;
        search) echo 3 ;;
        evolution) echo 4 ;;
        checkpoint) echo 5 ;;
        runs) echo 6 ;;
        results) echo 7 ;;
        app | kit) echo 8 ;;
        python) echo 9 ;;
        *) echo -1 ;;
    esac
}

status=0
for folder in */; do
    folder="${folder%/}"
    own="$(rank "$folder")"
    if ((own < 0)); then
        echo "src/$folder: a folder the layer order does not know"
        status=1
        continue
    fi
    while IFS= read -r hit; do
        file="${hit%%:*}"
        used="$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<< "$hit")"
        [[ "$used" == "$folder" ]] && continue
        if (($(rank "$used") < 0 || $(rank "$used") >= own)) || [[ "$folder/$used" == python/app ]]; then
            echo "$file includes a header of $used/, which $folder/ may not use"
            status=1
        fi
    done < <(grep -rnE '^#include "[^/"]+/' "$folder" || true)
done

# Within kit, the same rule one level down: the records its commands read
# (readers, writers, messages) sit at the bottom, the drawing on them, the
# campaign's machinery on both, the study reports on all three; the commands,
# and the command line that lists them, may use anything.
kit_part_rank() {
    case "$1" in
        kit/records/*) echo 0 ;;
        kit/draw/*) echo 1 ;;
        kit/campaign/*) echo 2 ;;
        kit/report/*) echo 3 ;;
        kit/commands/*) echo 4 ;;
        *) echo -1 ;;
    esac
}
while IFS= read -r file; do
    case "$file" in
        kit/commands/* | kit/cli.* | kit/main.cpp) continue ;;
    esac
    own="$(kit_part_rank "$file")"
    if ((own < 0)); then
        echo "src/$file: a folder of kit the layer order does not know"
        status=1
        continue
    fi
    while IFS= read -r used; do
        if (($(kit_part_rank "$used") < 0 || $(kit_part_rank "$used") > own)); then
            echo "src/$file includes $used, which its part of kit may not use"
            status=1
        fi
    done < <(sed -nE 's/^#include "(kit\/[^"]+)".*/\1/p' "$file")
done < <(find kit -name '*.cpp' -o -name '*.h' | sort)

# The Python module links the kit's records and drawing, and the report's
# statistics and study reader (with the campaign's folder they read), never
# its commands.
while IFS= read -r hit; do
    echo "src/${hit%%:*} includes a part of kit the Python module may not use"
    status=1
done < <(grep -rnE '^#include "kit/' python 2>/dev/null | grep -vE '"kit/(records|draw|campaign|report)/' || true)
exit "$status"
