"""varno.plotting under the Agg backend, read from what is drawn (the artists' data), not pixels."""

import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pytest

# Matplotlib's caches in a folder of the tests' own, not the user's; no display needed.
os.environ["MPLCONFIGDIR"] = tempfile.mkdtemp(prefix="varno-mpl-")
atexit.register(shutil.rmtree, os.environ["MPLCONFIGDIR"], True)

import matplotlib  # noqa: E402

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import pandas  # noqa: E402

import varno  # noqa: E402
from conftest import instance  # noqa: E402
from varno import plotting  # noqa: E402


@pytest.fixture(autouse=True)
def no_show_and_no_figure_left(monkeypatch):
    def refused(*args, **kwargs):
        raise AssertionError("a plotting function called show")

    monkeypatch.setattr(plt, "show", refused)
    yield
    plt.close("all")


@pytest.fixture(scope="module")
def problem():
    return varno.Problem.read(*instance("A-n32-k5"))


@pytest.fixture(scope="module")
def result(problem):
    return varno.solve(problem, 1, seeds=[1, 2, 3], iterations=6, stall_limit=1)


def coordinates_of(problem, nodes):
    return [problem.coordinates[c] for c in nodes]


def line_data(line):
    return list(zip(line.get_xdata(), line.get_ydata()))


def by_gid(ax, gid):
    found = [a for a in ax.get_children() if a.get_gid() == gid]
    assert len(found) == 1, gid
    return found[0]


def test_the_map_draws_one_line_per_route_and_each_transfer_customer_with_its_tie(tmp_path, problem, result):
    run = result[0]  # seed 1: four transfer customers, and a route that holds nothing else
    transfer = set(run.transfer_customers)
    assert transfer
    ax = plotting.plot_solution(run, problem)

    paths = [[c for c in route if c not in transfer] for route in run.routes]
    assert [] in paths
    route_lines = {line.get_gid(): line for line in ax.lines if (line.get_gid() or "").startswith("route-")}
    assert sorted(route_lines) == sorted(f"route-{k + 1}" for k, path in enumerate(paths) if path)
    for k, path in enumerate(paths):
        if path:
            assert line_data(route_lines[f"route-{k + 1}"]) == coordinates_of(problem, [0, *path, 0])
    # The routes of distinct colours.
    assert len({line.get_color() for line in route_lines.values()}) == len(route_lines)

    marks = by_gid(ax, "transfer-customers").get_offsets().tolist()
    assert sorted(map(tuple, marks)) == sorted(coordinates_of(problem, transfer))

    # Each tie runs from its customer to the middle of its shared route: the mean of the route's
    # nodes, the depot counted once.
    xy = problem.coordinates
    expected = []
    for c in sorted(transfer):
        route = next(route for route in problem.shared_routes if c in route)
        nodes = [0, *route]
        expected.append([xy[c], (sum(xy[n][0] for n in nodes) / len(nodes), sum(xy[n][1] for n in nodes) / len(nodes))])
    ties = [[tuple(p) for p in segment.tolist()] for segment in by_gid(ax, "ties").get_segments()]
    assert ties == [[tuple(a), tuple(b)] for a, b in expected]

    shared = by_gid(ax, "shared-routes").get_segments()
    assert len(shared) == len(problem.shared_routes)
    assert line_data(by_gid(ax, "depot")) == [xy[0]]

    # As many routes and ties as the kit's map draws.
    svg = run.plot()
    routes_group = re.search(r'<g id="routes".*?</g>', svg, re.S).group(0)
    ties_group = re.search(r'<g id="ties".*?</g>', svg, re.S).group(0)
    assert routes_group.count("<path") == len(route_lines)
    assert ties_group.count("<line") == len(ties)
    assert f"cost {run.cost}" in ax.get_title()


def test_the_instance_draws_its_customers_depot_and_shared_routes(problem):
    ax = plotting.plot_instance(problem)
    customers = by_gid(ax, "customers").get_offsets().tolist()
    assert list(map(tuple, customers)) == problem.coordinates[1:]
    shared = [[tuple(p) for p in segment.tolist()] for segment in by_gid(ax, "shared-routes").get_segments()]
    depot = problem.coordinates[0]
    assert shared == [[depot, *coordinates_of(problem, route), depot] for route in problem.shared_routes]
    assert line_data(by_gid(ax, "depot")) == [depot]


@pytest.mark.parametrize("as_list", [False, True], ids=["result", "list_of_runs"])
def test_levels_are_drawn_against_generations(result, as_list):
    runs = list(result) if as_list else result
    ax = plotting.plot_levels(runs)
    assert [line_data(line) for line in ax.lines] == [list(zip(run.level_generations, run.levels)) for run in result]
    assert [line.get_label() for line in ax.lines] == [f"seed {run.seed}" for run in result]
    assert ax.get_xlabel() == "generations"


class Traced:
    """A run that keeps an anytime trace of (generation, seconds, cost, feasible)."""

    def __init__(self, seed, trace):
        self.seed = seed
        self.trace = trace
        self.levels = self.level_generations = self.level_seconds = None  # never read when a trace is kept


class Untraced:
    """A run that keeps no trace: its level ends only."""

    def __init__(self, run):
        self.seed = run.seed
        self.trace = None
        self.levels, self.level_generations, self.level_seconds = run.levels, run.level_generations, run.level_seconds


TRACES = [
    Traced(1, [(1, 0.01, 900, False), (5, 0.2, 820, True), (40, 1.5, 800, True)]),
    Traced(2, [(1, 0.02, 950, False), (9, 0.7, 810, True)]),
]


@pytest.mark.parametrize(
    "x, gap_to, column",
    [("seconds", None, 1), ("generations", None, 0), ("seconds", 800, 1)],
    ids=["seconds", "generations", "gap"],
)
def test_trace_draws_the_runs_trace_where_there_is_one_and_the_level_ends_otherwise(result, x, gap_to, column):
    def expected(records):
        return [(r[column], r[2] if gap_to is None else 100.0 * (r[2] - gap_to) / gap_to) for r in records]

    ax = plotting.plot_trace(TRACES, x=x, gap_to=gap_to)
    assert [line_data(line) for line in ax.lines] == [expected(run.trace) for run in TRACES]
    assert all(line.get_drawstyle() == "steps-post" for line in ax.lines)

    # The module's runs keep their trace.
    ax = plotting.plot_trace(result, x=x, gap_to=gap_to)
    assert [line_data(line) for line in ax.lines] == [expected(run.trace) for run in result]

    ax = plotting.plot_trace([Untraced(run) for run in result], x=x, gap_to=gap_to)
    level_ends = [list(zip(run.level_generations, run.level_seconds, run.levels)) for run in result]
    assert [line_data(line) for line in ax.lines] == [expected(records) for records in level_ends]


@pytest.mark.parametrize("settings", [dict(x="minutes"), dict(gap_to=0), dict(gap_to=-3)])
def test_trace_refuses_an_unknown_axis_and_a_gap_to_no_positive_cost(result, settings):
    with pytest.raises(ValueError):
        plotting.plot_trace(result, **settings)


def test_costs_draws_a_box_per_technique_and_instance(problem):
    other = varno.Problem.read(*instance("P-n16-k8"))
    results = [
        varno.solve(p, technique, seeds=[1, 2, 3, 4], iterations=4, stall_limit=1)
        for p in (problem, other)
        for technique in (1, 3)
    ]
    frame = pandas.concat([r.to_dataframe() for r in results], ignore_index=True)
    for given in (frame, results):
        ax = plotting.plot_costs(given)
        labels = [label.get_text() for label in ax.get_xticklabels()]
        assert labels == [f"{name}\ntechnique {t}" for name in ("A-n32-k5", "P-n16-k8") for t in (1, 3)]
        medians = [float(line.get_ydata()[0]) for line in ax.lines if line.get_gid() == "median"]
        assert medians == [float(r.to_dataframe()["cost"].median()) for r in results]

    # One instance: the boxes are named by technique alone, the instance in the title.
    ax = plotting.plot_costs(frame[frame["instance"] == "P-n16-k8"])
    assert [label.get_text() for label in ax.get_xticklabels()] == ["technique 1", "technique 3"]
    assert ax.get_title() == "P-n16-k8"
    with pytest.raises(ValueError):
        plotting.plot_costs(frame, by="jobs")


def test_an_axes_given_is_the_axes_drawn_on_and_returned(problem, result):
    frame = result.to_dataframe()
    calls = {
        "plot_instance": lambda ax: plotting.plot_instance(problem, ax=ax),
        "plot_solution": lambda ax: plotting.plot_solution(result.best, problem, ax=ax),
        "plot_levels": lambda ax: plotting.plot_levels(result, ax=ax),
        "plot_trace": lambda ax: plotting.plot_trace(result, ax=ax),
        "plot_costs": lambda ax: plotting.plot_costs(frame, ax=ax),
    }
    assert sorted(calls) == sorted(plotting.__all__)
    for name, call in calls.items():
        figure, axes = plt.subplots(1, 2)
        before = plt.get_fignums()
        assert call(axes[1]) is axes[1], name
        assert plt.get_fignums() == before, name
        assert axes[1].has_data() and not axes[0].has_data(), name
        made = call(None)
        assert made.figure is not figure, name


def test_matplotlib_and_pandas_wait_until_a_plot_is_drawn():
    check = "import sys, varno, varno.plotting; print(sorted({'matplotlib', 'pandas'} & set(sys.modules)))"
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", check], env=environment, capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "[]"
