"""The examples of the README and the pages run as written, and print what the pages show.

A page's ```sh block whose every line starts with ./build/ is run, line by line, in a scratch
folder where data/ is the project's and build/ the build under test. Each plain ``` block that
follows such a block, with only prose between, is what it printed: the file named by its last
line's -o, or else the file the prose names first (`study/results.csv`), or else its standard
output; the whole of it, or its beginning when the prose says the file "begins" with it. The
measured times are masked on both sides. The README's ```python blocks run too, with the
build's module.
"""

import csv
import io
import os
import re
import shlex
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD, DOCS, ROOT

FENCE = re.compile(r"^```(\S*)\n(.*?)^```\n", re.S | re.M)


def examples(page):
    """(command lines, python source, expected text, where it is, prose before) of each example."""
    text = page.read_text()
    found, last_end, last_run = [], 0, None
    for block in FENCE.finditer(text):
        language, body = block.group(1), block.group(2)
        prose = text[last_end:block.start()]
        lines = [line for line in body.splitlines() if line.strip()]
        if language == "sh" and lines and all(line.startswith("./build/") for line in lines):
            last_run = {"commands": lines, "expected": [], "line": text[:block.start()].count("\n") + 1}
            found.append(last_run)
        elif language == "python" and page.name == "README.md":
            found.append({"python": body, "line": text[:block.start()].count("\n") + 1})
            last_run = None
        elif language == "" and last_run is not None and "\n#" not in "\n" + prose:
            last_run["expected"].append((body, prose))
        else:
            last_run = None
        last_end = block.end()
    return found


TIMES = [
    (r"time=[0-9.]+,", "time=<t>,"),
    (r"Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,", "Total_Time :, <t>, ms,Total_Time :, <t>, s,"),
    (r"avg once generation=(,?) [0-9.]+", r"avg once generation=\1 <t>"),
    (r"(?m)^Total_Time = [0-9.]+ ", "Total_Time = <t> "),
    (r"every_time_spend\[([0-9]+)\]=[0-9.]+", r"every_time_spend[\1]=<t>"),
    (r"(?m)^([^,\n]*\(SA\),[^,\n]*,[^,\n]*,[^,\n]*,)[0-9.]+,", r"\1<t>,"),
    (r"(?m)^([0-9]+,[0-9]+,)[0-9.]+(,-?[0-9]+,[01],(initial|improved|end))$", r"\1<t>\2"),
]


def without_times(text):
    """The text with every measured time masked, and no blank at a line's end (a page keeps none);
    a campaign's results.csv without its mean_run_seconds column."""
    for pattern, replacement in TIMES:
        text = re.sub(pattern, replacement, text)
    text = "\n".join(line.rstrip() for line in text.split("\n"))
    rows = list(csv.reader(io.StringIO(text)))
    if not rows or "mean_run_seconds" not in rows[0]:
        return text
    at = rows[0].index("mean_run_seconds")
    return "\n".join(",".join(row[:at] + row[at + 1:]) for row in rows) + "\n"


def run_pages(pages, folder):
    (folder / "data").symlink_to(ROOT / "data")
    (folder / "build").symlink_to(BUILD)
    env = {**os.environ, "PYTHONPATH": str(BUILD / "python"), "HOME": str(folder)}
    ran = 0
    for page in pages:
        for example in examples(page):
            where = f"{page.relative_to(ROOT)}:{example['line']}"
            if "python" in example:
                done = subprocess.run([sys.executable, "-c", example["python"]], cwd=folder, env=env,
                                      capture_output=True, text=True, stdin=subprocess.DEVNULL)
                assert done.returncode == 0, f"{where}: {done.stderr}"
                ran += 1
                continue
            for command in example["commands"]:
                done = subprocess.run(["bash", "-c", command], cwd=folder, env=env, capture_output=True, text=True,
                                      stdin=subprocess.DEVNULL)
                # varno-kit check exits with 1 when the solution is wrong: that is a failure here too.
                assert done.returncode == 0, f"{where}: {command}\n{done.stdout}\n{done.stderr}"
                ran += 1
            words = shlex.split(example["commands"][-1])
            for expected, prose in example["expected"]:
                named = re.search(r"`([\w./-]+\.\w+)`", prose)
                if "-o" in words:
                    shown, what = (folder / words[words.index("-o") + 1]).read_text(), words[words.index("-o") + 1]
                elif named and (folder / named.group(1)).is_file():
                    shown, what = (folder / named.group(1)).read_text(), named.group(1)
                else:
                    shown, what = done.stdout, "standard output"
                shown, expected = without_times(shown), without_times(expected)
                if "begins" in prose:
                    shown = shown[:len(expected)]
                assert shown == expected, f"{where}: the page shows another {what}"
    return ran


@pytest.mark.parametrize("pages", [
    ["README.md"],
    ["docs/files.md"],
    ["docs/kit.md"],
    # The report is made from the campaign folder that the campaign's example leaves.
    ["docs/campaigns.md", "docs/reports.md"],
], ids=lambda pages: "+".join(pages))
def test_the_examples_run_as_the_pages_show(tmp_path, pages):
    if any("campaign" in line for page in pages for e in examples(ROOT / page) for line in e.get("commands", [])) \
            and shutil.which("parallel") is None:
        pytest.skip("GNU parallel is not installed (bash scripts/setup.sh --kit)")
    assert run_pages([ROOT / page for page in pages], tmp_path) > 0


def test_the_readme_quick_start_is_the_getting_started_page_s():
    # The README keeps the two commands so that a newcomer finds them at once; the page holds
    # their times and what they install. Both must say the same commands.
    def commands(text):
        return [body for language, body in FENCE.findall(text) if language == "sh" and "scripts/setup.sh" in body]

    readme = (ROOT / "README.md").read_text().split("\n## Quick start\n", 1)[1].split("\n## ", 1)[0]
    page = (DOCS / "getting-started.md").read_text().split("\n## The two commands\n", 1)[1].split("\n## ", 1)[0]
    assert len(commands(page)) == 2
    assert commands(readme) == commands(page)


def test_the_readme_python_install_is_the_getting_started_page_s():
    # The README gives the install lines and the kernel's so that a notebook user finds them at
    # once; the page says what each needs. Both must say the same lines.
    def lines(text):
        return [
            line
            for language, body in FENCE.findall(text)
            if language == "sh"
            for line in body.splitlines()
            if "venv" in line
        ]

    page = (DOCS / "getting-started.md").read_text().split("\n## The Python module\n", 1)[1].split("\n## ", 1)[0]
    assert len(lines(page)) == 6
    assert lines((ROOT / "README.md").read_text()) == lines(page)
