#!/usr/bin/env bash
# Writes the seed inputs of the fuzz corpus (the files named seed-*) from the
# sample data and the test fixtures. Inputs kept because they once found a
# fault have other names and are left alone. Run it from anywhere after a
# fixture changes, and commit what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=fuzz/corpus
rm -f "$corpus"/*/seed-*
mkdir -p "$corpus"/{instance_reader_fuzz,shared_routes_reader_fuzz,command_line_fuzz}

# Instance reader: the files as they are.
for f in data/*.vrp tests/fixtures/instances/*.vrp; do
    cp "$f" "$corpus/instance_reader_fuzz/seed-$(basename "$f")"
done

# Shared-route reader: the node count the reader is given, then the file.
nodes_of() {  # DIMENSION of an instance file
    sed -nE 's/^DIMENSION[^0-9]*([0-9]+).*/\1/p' "$1"
}
shared_seed() {  # NODES FILE
    { printf '%s\n' "$1"; cat "$2"; } > "$corpus/shared_routes_reader_fuzz/seed-$(basename "$2")"
}
for f in data/*_Gurobi.txt; do
    shared_seed "$(nodes_of "${f%_Gurobi.txt}.vrp")" "$f"
done
shared_seed 5 tests/fixtures/instances/tiny_Gurobi.txt
for f in tests/fixtures/shared/*.txt; do
    case "$(basename "$f")" in
        example.txt | blank_runs.txt | crlf.txt) nodes=6 ;;
        zero_inside.txt) nodes=4 ;;
        long_line.txt) nodes=200 ;;
        *) nodes=3 ;;
    esac
    shared_seed "$nodes" "$f"
done

# Command line: the words separated by NUL bytes, a line end, standard input.
cli_seed() {  # NAME STDIN WORD...
    local name="$1" stdin="$2"
    shift 2
    local IFS=$'\x01'
    printf '%s\n%s' "$*" "$stdin" | tr '\001' '\000' > "$corpus/command_line_fuzz/seed-$name"
}
cli_seed complete '' -c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt
cli_seed all-options '' -c 4 -f data/P-n16-k8.vrp -F data/P-n16-k8_Gurobi.txt -S 7 -T 3 -C 0.9 -I 20 -U 5
cli_seed later-value-counts '' -c 9 -c 2 -f nowhere.vrp -f data/P-n16-k8.vrp -F data/P-n16-k8_Gurobi.txt
cli_seed unknown-option-and-rest '' -x 1 -c 3 -f data/P-n16-k8.vrp -F data/P-n16-k8_Gurobi.txt rest -c 0
cli_seed long-runs '' -c 2 -K 60 -r 1 -G 5000 -L 86400 -f data/P-n16-k8.vrp -F data/P-n16-k8_Gurobi.txt
cli_seed long-runs-bad '' -c 2 -K 1.5 -r 2 -G -1 -L x -f data/P-n16-k8.vrp
cli_seed bad-technique '' -c 5 -f data/A-n32-k5.vrp
cli_seed missing-value '' -c 1 -f
cli_seed missing-instance '' -c 1 -F data/A-n32-k5_Gurobi.txt
cli_seed missing-shared '' -c 1 -f data/A-n32-k5.vrp
cli_seed file-not-found '' -c 1 -f data/none.vrp -F data/none_Gurobi.txt
cli_seed help '' -h
cli_seed long-help '' --help
cli_seed help-with-more '' -h -c
cli_seed version '' --version
cli_seed version-with-value '' --version 1 -c 1
cli_seed dialogue $'1\ndata/A-n32-k5.vrp\ndata/A-n32-k5_Gurobi.txt\n'
cli_seed dialogue-wrong-choices $'0\n7\n-3\n2\n  data/P-n16-k8.vrp   data/P-n16-k8_Gurobi.txt'
cli_seed dialogue-not-a-number $'x\n'
cli_seed dialogue-ends-early $'3\ndata/P-n16-k8.vrp\n'
cli_seed dialogue-file-not-found $'4\nnone.vrp\n'
printf '' > "$corpus/command_line_fuzz/seed-empty"
