"""Plots of problems, runs and results on matplotlib (imported here only when a plot is drawn).

Every function draws on the Axes it is given, or on a new figure's when ax is None, and returns
that Axes; none calls show. runs is a Result or a list of Runs.

    from varno import plotting
    ax = plotting.plot_solution(result.best, problem)
    plotting.plot_levels(result, ax=other_ax)
"""

import re

__all__ = ["plot_instance", "plot_solution", "plot_levels", "plot_trace", "plot_costs"]

# The companion program's map colours, so that a notebook's map reads as its SVG does.
_SHARED_GREY = "#b8b8b8"
_TIE_GREY = "#555555"


def _axes(ax):
    if ax is not None:
        return ax
    from ._optional import require

    plt = require("matplotlib.pyplot", "varno.plotting")
    return plt.figure().add_subplot()


def _box_labels_keyword():
    """boxplot's keyword for the boxes' names: tick_labels from matplotlib 3.9 on (labels, its old
    name, is gone in 3.11), labels before."""
    import matplotlib

    major, minor = (int(part) for part in re.findall(r"[0-9]+", matplotlib.__version__)[:2])
    return "tick_labels" if (major, minor) >= (3, 9) else "labels"


def _colour(k):
    from matplotlib import colormaps

    cycle = colormaps["tab10"]
    return cycle(k % cycle.N)


def _points(problem):
    xs, ys = zip(*problem.coordinates)
    return list(xs), list(ys)


def _shared_lines(problem, xs, ys):
    """Each shared route as a closed path through the depot."""
    return [[(xs[0], ys[0])] + [(xs[c], ys[c]) for c in route] + [(xs[0], ys[0])] for route in problem.shared_routes]


def _draw_shared(ax, problem, xs, ys):
    from matplotlib.collections import LineCollection

    lines = LineCollection(
        _shared_lines(problem, xs, ys),
        colors=_SHARED_GREY,
        alpha=0.55,
        linewidths=2.0,
        zorder=1,
        label="shared route",
        gid="shared-routes",
    )
    ax.add_collection(lines)
    return lines


def _draw_depot(ax, xs, ys):
    ax.plot(
        [xs[0]], [ys[0]], linestyle="none", marker="s", markersize=8, color="black", zorder=5, label="depot", gid="depot"
    )


def _finish_map(ax, xs, ys, title):
    ax.set_aspect("equal", adjustable="datalim")
    ax.update_datalim(list(zip(xs, ys)))
    ax.autoscale_view()
    ax.set_title(title)
    ax.legend(loc="best", fontsize="small")


def plot_instance(problem, ax=None):
    """The depot, the customers and the shared routes of a Problem."""
    ax = _axes(ax)
    xs, ys = _points(problem)
    _draw_shared(ax, problem, xs, ys)
    ax.scatter(xs[1:], ys[1:], s=12, color="#1f77b4", zorder=3, label="customer", gid="customers")
    _draw_depot(ax, xs, ys)
    customers = problem.dimension - 1
    _finish_map(
        ax,
        xs,
        ys,
        f"{problem.name}\n{customers} customers, {problem.vehicles} vehicles, capacity {problem.capacity}, "
        f"{len(problem.shared_routes)} shared routes",
    )
    return ax


def _hub(route, xs, ys):
    """Where a shared route's transfer customers are tied: the mean of its nodes, the depot counted
    once; a tie to the route itself would have no length, as the customer lies on it."""
    nodes = [0, *route]
    return sum(xs[c] for c in nodes) / len(nodes), sum(ys[c] for c in nodes) / len(nodes)


def plot_solution(run, problem, ax=None):
    """The map of a run's best, as varno-kit plot draws it: the vehicle routes from the depot (one
    line each, transfer customers left out of them), the shared routes faint beneath, and each
    transfer customer tied by a dashed line to the middle of the shared route that serves it."""
    from matplotlib.collections import LineCollection

    ax = _axes(ax)
    xs, ys = _points(problem)
    shared = problem.shared_routes
    route_of = {c: k for k, route in enumerate(shared) for c in route}
    transfer = set(run.transfer_customers)

    _draw_shared(ax, problem, xs, ys)
    ties = []
    for c in sorted(transfer):
        if c in route_of:
            ties.append([(xs[c], ys[c]), _hub(shared[route_of[c]], xs, ys)])
    ax.add_collection(
        LineCollection(
            ties,
            colors=_TIE_GREY,
            linewidths=0.8,
            linestyles="--",
            zorder=2,
            label="tie to its shared route",
            gid="ties",
        )
    )

    drawn = 0
    colour_of = {}
    for number, route in enumerate(run.routes, start=1):
        path = [c for c in route if c not in transfer]
        if not path:
            continue
        colour = _colour(drawn)
        for c in path:
            colour_of[c] = colour
        nodes = [0, *path, 0]
        ax.plot(
            [xs[c] for c in nodes],
            [ys[c] for c in nodes],
            color=colour,
            linewidth=1.2,
            zorder=3,
            label=f"_route {number}",
            gid=f"route-{number}",
        )
        drawn += 1

    served = [c for c in range(1, problem.dimension) if c in colour_of]
    ax.scatter(
        [xs[c] for c in served],
        [ys[c] for c in served],
        s=14,
        c=[colour_of[c] for c in served],
        edgecolors="white",
        linewidths=0.4,
        zorder=4,
        label="customer",
        gid="customers",
    )
    unserved = [c for c in range(1, problem.dimension) if c not in colour_of and c not in transfer]
    if unserved:
        ax.scatter(
            [xs[c] for c in unserved],
            [ys[c] for c in unserved],
            s=14,
            facecolors="white",
            edgecolors="#999999",
            zorder=4,
            label="customer not served",
            gid="unserved-customers",
        )
    shown = sorted(transfer)
    ax.scatter(
        [xs[c] for c in shown],
        [ys[c] for c in shown],
        s=30,
        marker="D",
        facecolors="white",
        edgecolors="black",
        linewidths=0.9,
        zorder=5,
        label="transfer customer",
        gid="transfer-customers",
    )
    _draw_depot(ax, xs, ys)

    def plural(count, word):
        return f"{count} {word}{'' if count == 1 else 's'}"

    _finish_map(
        ax,
        xs,
        ys,
        f"{problem.name}: cost {run.cost}\n{plural(drawn, 'route')}, "
        f"{plural(len(transfer), 'transfer customer')}, {plural(run.transfer_cars, 'transfer car')}",
    )
    return ax


def plot_levels(runs, ax=None):
    """Each run's best cost at the end of each temperature level, against the generations made."""
    ax = _axes(ax)
    for run in runs:
        ax.plot(run.level_generations, run.levels, marker=".", markersize=3, linewidth=1, label=f"seed {run.seed}")
    ax.set_xlabel("generations")
    ax.set_ylabel("best cost at the level's end")
    ax.legend(loc="best", fontsize="small")
    return ax


_TRACE_AXES = {"generations": (0, "generations"), "seconds": (1, "seconds")}


def _records(run):
    """(generation, seconds, cost) of each record: the run's anytime trace where runs keep one,
    otherwise its level ends."""
    trace = getattr(run, "trace", None)
    if trace is not None:
        return [(record[0], record[1], record[2]) for record in trace]
    return list(zip(run.level_generations, run.level_seconds, run.levels))


def plot_trace(runs, ax=None, x="seconds", gap_to=None):
    """Each run's best cost as it went, against x ("seconds" or "generations"); with gap_to (a
    reference cost, such as the best known), the gap above it in percent instead of the cost."""
    if x not in _TRACE_AXES:
        raise ValueError(f"x must be 'seconds' or 'generations', not {x!r}")
    if gap_to is not None and not gap_to > 0:
        raise ValueError(f"gap_to must be a positive cost, not {gap_to!r}")
    column, label = _TRACE_AXES[x]
    ax = _axes(ax)
    for run in runs:
        records = _records(run)
        xs = [record[column] for record in records]
        costs = [record[2] for record in records]
        ys = costs if gap_to is None else [100.0 * (cost - gap_to) / gap_to for cost in costs]
        ax.plot(xs, ys, drawstyle="steps-post", linewidth=1, label=f"seed {run.seed}")
    ax.set_xlabel(label)
    ax.set_ylabel("best cost" if gap_to is None else f"gap to {gap_to:g} (%)")
    ax.legend(loc="best", fontsize="small")
    return ax


def plot_costs(frame, by="technique", ax=None):
    """Box plots of the runs' costs, one per value of the column by within each instance.

    frame: a pandas DataFrame with the columns of Result.to_dataframe (several results'
    concatenated), or a Result, or a list of Results."""
    from ._optional import require

    pandas = require("pandas", "plot_costs")

    if hasattr(frame, "to_dataframe"):
        frame = frame.to_dataframe()
    elif isinstance(frame, (list, tuple)):
        frame = pandas.concat([one.to_dataframe() for one in frame], ignore_index=True)
    for column in (by, "cost"):
        if column not in frame.columns:
            raise ValueError(f"the frame has no column {column!r}")
    keys = ["instance", by] if "instance" in frame.columns and by != "instance" else [by]
    groups = list(frame.groupby(keys, sort=False)["cost"])
    ax = _axes(ax)
    several = frame["instance"].nunique() > 1 if len(keys) == 2 else False

    def name(key):
        if len(keys) == 1:
            return str(key[0] if isinstance(key, tuple) else key)
        return f"{key[0]}\n{by} {key[1]}" if several else f"{by} {key[1]}"

    names = {_box_labels_keyword(): [name(key) for key, _ in groups]}
    drawn = ax.boxplot([list(costs) for _, costs in groups], **names)
    for line in drawn["medians"]:
        line.set_gid("median")
    ax.set_ylabel("cost")
    if len(keys) == 2 and not several:
        ax.set_title(str(frame["instance"].iloc[0]))
    return ax
