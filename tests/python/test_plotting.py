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

    # Each tie runs from its customer to the nearest other stop of its shared route, the depot
    # among them.
    xy = problem.coordinates
    expected = []
    for c in sorted(transfer):
        route = next(route for route in problem.shared_routes if c in route)
        stops = [k for k in [0, *route] if k != c]
        distances = [(xy[k][0] - xy[c][0]) ** 2 + (xy[k][1] - xy[c][1]) ** 2 for k in stops]
        expected.append([xy[c], xy[stops[distances.index(min(distances))]]])
    ties = [[tuple(p) for p in segment.tolist()] for segment in by_gid(ax, "ties").get_segments()]
    assert ties == [[tuple(a), tuple(b)] for a, b in expected]
    assert all(a != b for a, b in ties)

    shared = by_gid(ax, "shared-routes").get_segments()
    assert len(shared) == len(problem.shared_routes)
    assert line_data(by_gid(ax, "depot")) == [xy[0]]

    # The customers in one neutral colour, none of a route's.
    customer_colours = {tuple(c) for c in by_gid(ax, "customers").get_facecolors().tolist()}
    assert len(customer_colours) == 1
    (grey,) = customer_colours
    assert grey[0] == grey[1] == grey[2]
    assert grey not in {matplotlib.colors.to_rgba(line.get_color()) for line in route_lines.values()}

    # As many routes and ties as the kit's map draws.
    svg = run.plot()
    routes_group = re.search(r'<g id="routes".*?</g>', svg, re.S).group(0)
    ties_group = re.search(r'<g id="ties".*?</g>', svg, re.S).group(0)
    assert routes_group.count("<path") == len(route_lines)
    assert ties_group.count("<line") == len(ties)
    assert f"cost {run.cost}" in ax.get_title()


def test_the_map_takes_the_colours_of_the_svg_map():
    many = varno.Problem.read(*instance("X-n101-k25"), vehicles=26)
    run = varno.solve(many, 1, seeds=[1], iterations=1, stall_limit=0).best
    ax = plotting.plot_solution(run, many)
    svg = run.plot()
    routes_group = re.search(r'<g id="routes".*?</g>', svg, re.S).group(0)
    svg_colours = re.findall(r'<path d="[^"]*" stroke="(#[0-9a-f]{6})"', routes_group)
    lines = [line for line in ax.lines if (line.get_gid() or "").startswith("route-")]
    assert len(svg_colours) == len(lines) > 10
    # Route by route, as far as the plot's colours go before its line styles.
    shown = [matplotlib.colors.to_hex(line.get_color()) for line in lines]
    assert shown[:20] == svg_colours[:20]
    shared = re.search(r'<g id="shared-routes"[^>]* stroke="(#[0-9a-f]{6})"', svg).group(1)
    ties = re.search(r'<g id="ties" stroke="(#[0-9a-f]{6})"', svg).group(1)
    assert matplotlib.colors.to_hex(by_gid(ax, "shared-routes").get_edgecolor()[0]) == shared
    assert matplotlib.colors.to_hex(by_gid(ax, "ties").get_edgecolor()[0]) == ties


class Stated:
    """A solution from a .sol file, drawn as a run's best."""

    def __init__(self, path):
        read = varno.read_solution(path)
        self.routes, self.transfer_customers = read["routes"], read["transfer_customers"]
        self.cost, self.transfer_cars = read["cost"], 0


def legend_clear_of_the_data(ax):
    figure = ax.figure
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    legend = ax.get_legend()
    assert legend is not None
    box, data = legend.get_window_extent(renderer), ax.get_window_extent(renderer)
    return not box.overlaps(data)


def test_many_routes_stay_apart_and_the_legend_stays_off_the_map():
    many = varno.Problem.read(*instance("X-n101-k25"))
    stated = Stated(str(instance("X-n101-k25")[0]).replace(".vrp", ".sol"))
    assert len(stated.routes) > 20
    ax = plotting.plot_solution(stated, many)
    lines = [line for line in ax.lines if (line.get_gid() or "").startswith("route-")]
    assert len(lines) == len(stated.routes)
    styles = [(matplotlib.colors.to_rgba(line.get_color()), line.get_linestyle()) for line in lines]
    assert len(set(styles)) == len(styles)
    assert len({colour for colour, _ in styles[:20]}) == 20
    assert legend_clear_of_the_data(ax)
    assert plotting.plot_solution(stated, many, legend=False).get_legend() is None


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
    assert not [text for text in ax.texts if text.get_gid() == "note"]
    assert legend_clear_of_the_data(ax)


def test_levels_of_runs_cut_within_their_first_level_say_why_each_is_one_point(problem):
    cut = varno.solve(problem, 1, seeds=[1, 2], iterations=110, max_generations=27)
    assert all(len(run.levels) == 1 for run in cut)
    ax = plotting.plot_levels(cut)
    (note,) = [text for text in ax.texts if text.get_gid() == "note"]
    assert note.get_text() == plotting.ONE_POINT_NOTE
    ax.figure.canvas.draw()
    assert all(tick == int(tick) for tick in ax.get_xticks())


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


@pytest.mark.parametrize(
    "settings, scale, top",
    [
        (dict(), "linear", 820),  # seed 1's first feasible cost after its start: the highest
        (dict(log=True), "log", None),
        (dict(log=True, trim=True), "log", 820),
        (dict(trim=False), "linear", None),
        (dict(gap_to=800), "linear", 2.5),
        (dict(gap_to=800, log=True), "symlog", None),
    ],
    ids=["trimmed", "log", "log_trimmed", "untrimmed", "gap_trimmed", "gap_log"],
)
def test_trace_ends_its_axis_above_the_first_feasible_costs_or_shows_all_on_a_log_axis(settings, scale, top):
    ax = plotting.plot_trace(TRACES, **settings)
    assert ax.get_yscale() == scale
    low, high = ax.get_ylim()
    if top is None:
        shown = max(max(line.get_ydata()) for line in ax.lines)
        assert high >= shown
    else:
        assert top < high < top * 1.1 and high < max(max(line.get_ydata()) for line in ax.lines)
        assert low < min(min(line.get_ydata()) for line in ax.lines)
    assert legend_clear_of_the_data(ax)


@pytest.mark.parametrize("settings", [dict(x="minutes"), dict(gap_to=0), dict(gap_to=-3)])
def test_trace_refuses_an_unknown_axis_and_a_gap_to_no_positive_cost(result, settings):
    with pytest.raises(ValueError):
        plotting.plot_trace(result, **settings)


def test_costs_draws_a_panel_per_instance_with_the_techniques_names(problem):
    other = varno.Problem.read(*instance("P-n16-k8"))
    results = [
        varno.solve(p, technique, seeds=[1, 2, 3, 4], iterations=4, stall_limit=1)
        for p in (problem, other)
        for technique in (1, 3)
    ]
    frame = pandas.concat([r.to_dataframe() for r in results], ignore_index=True)
    names = ["DE/rand/1/bin", "DE/best/1/bin"]
    for given in (frame, results):
        figure = plotting.plot_costs(given)
        panels = [panel for panel in figure.axes if panel.get_visible()]
        assert [panel.get_title() for panel in panels] == ["A-n32-k5", "P-n16-k8"]
        for panel, instance_results in zip(panels, (results[:2], results[2:])):
            assert [label.get_text() for label in panel.get_xticklabels()] == names
            medians = [float(line.get_ydata()[0]) for line in panel.lines if line.get_gid() == "median"]
            assert medians == [float(r.to_dataframe()["cost"].median()) for r in instance_results]
        # Each panel's own cost axis: the smaller instance's boxes are not flattened.
        assert panels[0].get_ylim() != panels[1].get_ylim()
        assert panels[1].get_ylim()[1] < panels[0].get_ylim()[0]

    # On an Axes given: the instances side by side, each box named with its instance.
    ax = plotting.plot_costs(frame, ax=plt.figure().add_subplot())
    labels = [label.get_text() for label in ax.get_xticklabels()]
    assert labels == [f"{name}\n{t}" for name in ("A-n32-k5", "P-n16-k8") for t in names]

    # One instance: the boxes are named by technique alone, the instance in the title.
    ax = plotting.plot_costs(frame[frame["instance"] == "P-n16-k8"])
    assert [label.get_text() for label in ax.get_xticklabels()] == names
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
