"""The figures of varno.plotting at the width of a journal column (3.5 in, 300 dpi), as the Python
page shows them: python3 examples/paper_figures.py [FOLDER] (default docs/) writes plot_*.png.

X-n101-k25 shows many routes (its fleet is 26: the k of its name is one short), A-n32-k5
transfer customers tied to their shared routes.

Short solves (a few seconds in all): the figures show what the functions draw, not a study."""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import varno  # noqa: E402
from varno import plotting  # noqa: E402

DATA = Path(__file__).resolve().parents[1] / "data"
COLUMN = 3.5  # inches
plt.rcParams.update({"font.size": 7, "axes.titlesize": 7, "axes.labelsize": 7, "legend.fontsize": 6})


def problem(name, **options):
    return varno.Problem.read(DATA / f"{name}.vrp", DATA / f"{name}_Gurobi.txt", **options)


def save(figure, folder, name):
    path = Path(folder) / name
    figure.savefig(path, dpi=300, bbox_inches="tight", metadata={"Software": None})
    plt.close(figure)
    print(path)


def main(folder):
    quick = dict(iterations=20, stall_limit=3, jobs=2)

    many = problem("X-n101-k25", vehicles=26)
    best = varno.solve(many, 1, seeds=[1], **quick).best
    figure, ax = plt.subplots(figsize=(COLUMN, COLUMN))
    plotting.plot_solution(best, many, ax=ax)
    save(figure, folder, "plot_solution.png")

    a32 = problem("A-n32-k5")
    result = varno.solve(a32, 1, seeds=range(1, 6), **quick)
    figure, ax = plt.subplots(figsize=(COLUMN, COLUMN))
    plotting.plot_solution(result.best, a32, ax=ax)
    save(figure, folder, "plot_solution_transfers.png")

    figure, ax = plt.subplots(figsize=(COLUMN, 2.4))
    plotting.plot_trace(result, ax=ax, x="generations")
    save(figure, folder, "plot_trace.png")

    cut = varno.solve(a32, 1, seeds=range(1, 6), iterations=110, max_generations=27)
    figure, ax = plt.subplots(figsize=(COLUMN, 2.4))
    plotting.plot_levels(cut, ax=ax)
    save(figure, folder, "plot_levels.png")

    results = [
        varno.solve(p, technique, seeds=range(1, 9), **quick)
        for p in (problem("P-n16-k8"), a32, problem("F-n72-k4"))
        for technique in (1, 2, 3, 4)
    ]
    figure = plotting.plot_costs(results)
    figure.set_size_inches(COLUMN * 2, 2.6)  # a figure across both columns
    save(figure, folder, "plot_costs.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1] / "docs")
