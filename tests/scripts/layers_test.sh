#!/usr/bin/env bash
# scripts/check_layers.sh on small source trees, one include each: every use
# that crosses the layers the wrong way fails, with no folder let off (the
# Python module on the kit or the command line, the results on the engine,
# the kit on the engine, the shared code on the command-line parser), and the
# uses the layers allow pass.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# expect FILE INCLUDED pass|fail: a tree whose only file FILE includes INCLUDED
# ("HEADER", or <HEADER> when given so).
expect() {
    local file="$1" included="$2" wanted="$3" tree got
    tree="$(mktemp -d "$work/tree.XXXXXX")"
    mkdir -p "$tree/$(dirname "$file")"
    if [[ "$included" == \<* ]]; then
        printf '#include %s\n' "$included" > "$tree/$file"
    else
        printf '#include "%s"\n' "$included" > "$tree/$file"
    fi
    if bash "$check" "$tree" > "$tree.out" 2>&1; then got=pass; else got=fail; fi
    if [[ "$got" != "$wanted" ]]; then
        echo "FAIL: $file including $included: wanted $wanted, got $got: $(cat "$tree.out")"
        failures=$((failures + 1))
    fi
}

# The Python module uses no part of either program.
expect python/solve.cpp kit/records/solution_record.h fail
expect python/solve.cpp kit/draw/palette.h fail
expect python/compare.cpp kit/campaign/jobs.h fail
expect python/compare.cpp kit/report/study.h fail
expect python/compare.cpp kit/commands/command.h fail
expect python/solve.cpp app/cli.h fail
expect python/solve.cpp results/records/solution_record.h pass
expect python/solve.cpp runs/driver.h pass
# The results stand on the core, beside the engine and below the programs.
expect results/study/study.cpp runs/driver.h fail
expect results/records/run.cpp checkpoint/writer.h fail
expect results/study/study.cpp kit/campaign/table.h fail
expect results/draw/map.cpp python/module.h fail
expect results/records/solution_record.cpp model/evaluate.h pass
expect results/study/anytime.cpp evolution/annealing.h pass
# The kit reads and writes through the results, never through the engine.
expect kit/commands/sol_command.cpp runs/driver.h fail
expect kit/commands/sol_command.cpp checkpoint/writer.h fail
expect kit/campaign/table.cpp app/cli.h fail
expect kit/campaign/table.cpp results/campaign/jobs.h pass
# The engine and the core know nothing above them.
expect runs/driver.cpp results/records/summary_line.h fail
expect evolution/annealing.cpp checkpoint/writer.h fail
expect app/cli.cpp kit/cli.h fail
# One level down, each part uses only the parts below it.
expect results/records/summary_line.cpp results/study/study.h fail
expect results/draw/svg.cpp results/campaign/jobs.h fail
expect results/study/study.cpp results/campaign/jobs.h pass
expect kit/draw/box_plot.cpp kit/report/report.h fail
expect kit/report/report.cpp kit/draw/box_plot.h pass
# The command line's parser stays with the programs.
expect results/records/output.cpp '<CLI/CLI.hpp>' fail
expect python/module.cpp '<CLI/CLI.hpp>' fail
expect kit/commands/options.cpp '<CLI/CLI.hpp>' pass
expect app/cli.cpp '<CLI/CLI.hpp>' pass
# A folder the order does not know, at either level.
expect extra/a.cpp common/text.h fail
expect kit/records/output.cpp common/text.h fail
expect results/charts/a.cpp results/draw/svg.h fail

if ((failures > 0)); then
    echo "$failures of the layer checks went wrong"
    exit 1
fi
echo "layer checks as expected"
