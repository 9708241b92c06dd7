"""Runs a golden case with a given varno program, as tests/golden/regression_test.cpp does, and
compares what it printed and wrote, times masked, with the golden file: the check of a program
that was built elsewhere (an installed wheel's, a release tarball's).

usage: golden_case.py PROGRAM [CASE]   (CASE: P-n16-k8, the default, or A-n32-k5)

The program runs in an empty folder with PATH and HOME of nothing but that folder, so that it can
lean on nothing of the machine's."""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# The golden test's cases that run in a second or two.
CASES = {
    "P-n16-k8": ["-c", "1", "-I", "3", "-U", "2"],
    "A-n32-k5": ["-c", "4", "-I", "3", "-U", "2"],
}

# tests/golden/invocation.h's mask_times, rule for rule.
TIMES = [
    (r"every_time_spend\[([0-9]+)\]=[0-9.]+", r"every_time_spend[\1]=<t>"),
    (r"Total_Time = [0-9]+ 毫秒", "Total_Time = <t> 毫秒"),
    (r"Total_Time = [0-9.]+ 秒", "Total_Time = <t> 秒"),
    (r"avg once generation= [0-9.]+ 秒", "avg once generation= <t> 秒"),
    (r"time=[0-9.]+,", "time=<t>,"),
    (r"Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,", "Total_Time :, <t>, ms,Total_Time :, <t>, s,"),
    (r"avg once generation=, [0-9.]+, s", "avg once generation=, <t>, s"),
    (r"(?m)^([^,\n]*\(SA\),[^,\n]*,[^,\n]*,[^,\n]*,)[0-9.]+,", r"\1<t>,"),
]


def masked(text):
    for pattern, replacement in TIMES:
        text = re.sub(pattern, replacement, text)
    return text


def golden_text(program, case):
    instance = ROOT / "data" / case
    with tempfile.TemporaryDirectory(prefix="varno_golden_") as folder:
        folder = Path(folder)
        with open(folder / "console.out", "wb") as console:
            done = subprocess.run(
                [program, *CASES[case], "-f", f"{instance}.vrp", "-F", f"{instance}_Gurobi.txt"],
                cwd=folder, env={"PATH": str(folder), "HOME": str(folder)},
                stdin=subprocess.DEVNULL, stdout=console, stderr=subprocess.STDOUT, check=False)
        text = f"== exit code {done.returncode}\n== console\n" + masked((folder / "console.out").read_text())
        files = sorted(path.relative_to(folder).as_posix() for path in folder.rglob("*") if path.is_file())
        for name in files:
            if name != "console.out":
                text += f"\n== {name}\n" + masked((folder / name).read_text())
        return text


def main():
    program, case = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "P-n16-k8")
    shown = golden_text(os.path.abspath(program), case)
    expected = (ROOT / "tests" / "golden" / f"{case}.txt").read_text()
    if shown == expected:
        print(f"golden {case}: {program} prints the golden bytes")
        return 0
    for number, (got, wanted) in enumerate(zip(shown.splitlines() + [""], expected.splitlines() + [""]), 1):
        if got != wanted:
            print(f"golden {case}: {program} differs at line {number}:\n expected: {wanted}\n shown:    {got}")
            break
    return 1


if __name__ == "__main__":
    sys.exit(main())
