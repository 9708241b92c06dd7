#!/usr/bin/env python3
"""Answers "what does the notebook side of varno cost?": the time of `import varno` with and without
varno.plotting (and with the matplotlib a first plot loads), the time to draw the best map of an
X-n1001-k43 run on matplotlib (and the kit's SVG of it), and the pickle size of a Result of ten
runs of X-n200-k36. Prints one table of medians to standard output, progress to standard error.

Usage: python3 bench/notebook_bench.py [--build DIR] [--runs N]

  --build DIR   the build folder holding python/varno (default build; configure and build it
                with the module first)
  --runs N      rounds (default 5): N x 4 imports, N maps, N pickles

The X-n1001-k43 run is made once, with -I 2 -U 0 -G 1 (its initial generation alone, a few
seconds; each generation after it takes about a minute); the X-n200-k36 result with seeds 1 to 10,
-I 20 -U 3 -G 200 (a few minutes).
"""

import argparse
import os
import pickle
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def median_time(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if options.runs < 1:
        parser.error("--runs needs a positive whole number")
    package = Path(options.build).resolve() / "python"
    if not any((package / "varno").glob("_varno*.so")):
        sys.exit(f"notebook_bench.py: no module in {package}/varno: build it first (cmake --build BUILD)")
    sys.path.insert(0, str(package))
    mpl = tempfile.mkdtemp(prefix="varno-bench-mpl-")
    environment = dict(os.environ, PYTHONPATH=str(package), MPLCONFIGDIR=mpl, MPLBACKEND="Agg")
    os.environ.update(MPLCONFIGDIR=mpl, MPLBACKEND="Agg")

    rows = []
    # Imports: whole interpreters, the kinds alternating round by round.
    imports = {
        "python3 alone": "pass",
        "import varno": "import varno",
        "import varno, varno.plotting": "import varno, varno.plotting",
        "... and matplotlib.pyplot": "import varno, varno.plotting, matplotlib.pyplot",
    }
    times = {name: [] for name in imports}
    for round_number in range(options.runs * 4):
        print(f"imports: round {round_number + 1}/{options.runs * 4}", file=sys.stderr)
        for name, code in imports.items():
            start = time.perf_counter()
            subprocess.run([sys.executable, "-c", code], env=environment, check=True)
            times[name].append(time.perf_counter() - start)
    for name in imports:
        rows.append((name, f"{statistics.median(times[name]):.3f} s"))

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    import varno
    from varno import plotting

    bench_data = ROOT / "bench" / "data"
    print("X-n1001-k43: one run (its initial generation)", file=sys.stderr)
    big = varno.Problem.read(bench_data / "X-n1001-k43.vrp", bench_data / "X-n1001-k43_Gurobi.txt")
    start = time.perf_counter()
    run = varno.solve(big, 1, seeds=[1], iterations=2, stall_limit=0, max_generations=1)[0]
    rows.append(("X-n1001-k43 run (-G 1), made once", f"{time.perf_counter() - start:.1f} s"))

    def drawn():
        figure = plt.figure(figsize=(8, 8))
        plotting.plot_solution(run, big, ax=figure.add_subplot())
        figure.canvas.draw()
        plt.close(figure)

    def built():
        figure = plt.figure(figsize=(8, 8))
        plotting.plot_solution(run, big, ax=figure.add_subplot())
        plt.close(figure)

    drawn()  # matplotlib's first figure pays for its fonts once
    print("X-n1001-k43: maps", file=sys.stderr)
    rows.append(("plot_solution X-n1001-k43 (artists)", f"{median_time(built, options.runs):.3f} s"))
    rows.append(("plot_solution X-n1001-k43 (drawn by Agg)", f"{median_time(drawn, options.runs):.3f} s"))
    rows.append(("Run.plot() X-n1001-k43 (the kit's SVG)", f"{median_time(run.plot, options.runs):.3f} s"))

    print("X-n200-k36: ten runs", file=sys.stderr)
    small = varno.Problem.read(ROOT / "data" / "X-n200-k36.vrp", ROOT / "data" / "X-n200-k36_Gurobi.txt")
    result = varno.solve(small, 1, seeds=range(1, 11), iterations=20, stall_limit=3, max_generations=200)
    data = pickle.dumps(result)
    rows.append(("pickle of a Result, 10 runs of X-n200-k36", f"{len(data)} bytes"))
    rows.append(("  of which its Problem alone", f"{len(pickle.dumps(small))} bytes"))
    dumps = median_time(lambda: pickle.dumps(result), options.runs)
    loads = median_time(lambda: pickle.loads(data), options.runs)
    rows.append(("pickle.dumps of that Result", f"{dumps * 1e3:.2f} ms"))
    rows.append(("pickle.loads of that Result", f"{loads * 1e3:.2f} ms"))

    width = max(len(name) for name, _ in rows)
    print(f"{'figure':<{width}}  median of {options.runs} (imports: of {options.runs * 4})")
    for name, value in rows:
        print(f"{name:<{width}}  {value}")


if __name__ == "__main__":
    main()
