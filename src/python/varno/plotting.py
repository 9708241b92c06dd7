"""Plots of problems, runs and results on matplotlib (imported here only when a plot is drawn).

Every function draws on the Axes it is given, or on a new figure's when ax is None, and returns
that Axes (plot_costs of several instances without an Axes: a Figure, one panel per instance);
none calls show. runs is a Result or a list of Runs. The figures are meant to be read in print:
the legend stands outside the data, below a map and beside a chart (or nowhere, legend=False), routes take distinct colours,
and line styles once the colours run out.

    from varno import plotting
    ax = plotting.plot_solution(result.best, problem)
    plotting.plot_levels(result, ax=other_ax)
"""

import re

__all__ = ["plot_instance", "plot_solution", "plot_levels", "plot_trace", "plot_costs"]

# Routes take this many of the SVG map's colours; beyond them, line styles tell routes apart.
_ROUTE_COLOURS = 20
# Customers are not a route's: a neutral mark, beneath the routes' own colours.
_CUSTOMER_GREY = "#6b6b6b"
# Beyond the colours, each further round of them takes the next line style.
_LINE_STYLES = ["-", "--", ":", "-."]


def _axes(ax):
    if ax is not None:
        return ax
    from ._optional import require

    plt = require("matplotlib.pyplot", "varno.plotting")
    return plt.figure().add_subplot()


def _palette():
    """The colours of the SVG map (varno-kit plot, Run.plot): its first route colours, the shared
    routes' grey and the ties' grey, so that a notebook's map reads as the SVG does."""
    from ._varno import _map_palette

    return _map_palette(_ROUTE_COLOURS)


def _route_style(k, colours):
    """The colour and line style of the k-th route drawn: each (colour, style) pair is used once
    for up to 80 routes."""
    return colours[k % len(colours)], _LINE_STYLES[(k // len(colours)) % len(_LINE_STYLES)]


def _legend_below(ax, columns=3):
    """The legend under a map (which has no axis labels), outside the data."""
    handles, labels = ax.get_legend_handles_labels()
    if not handles:
        return None
    return ax.legend(
        loc="upper center",
        bbox_to_anchor=(0.5, -0.02),
        ncol=min(columns, len(handles)),
        fontsize="small",
        frameon=False,
    )


def _legend_beside(ax):
    """The legend right of a chart, outside the data and clear of its axis labels."""
    handles, labels = ax.get_legend_handles_labels()
    if not handles:
        return None
    return ax.legend(loc="upper left", bbox_to_anchor=(1.02, 1.0), borderaxespad=0.0, fontsize="small", frameon=False)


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
        colors=_palette()["shared_route"],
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


def _finish_map(ax, xs, ys, title, legend=True):
    ax.set_aspect("equal", adjustable="datalim")
    ax.update_datalim(list(zip(xs, ys)))
    ax.autoscale_view()
    ax.set_title(title, fontsize="medium")
    ax.set_xticks([])
    ax.set_yticks([])
    if legend:
        _legend_below(ax)


def plot_instance(problem, ax=None):
    """The depot, the customers and the shared routes of a Problem."""
    ax = _axes(ax)
    xs, ys = _points(problem)
    _draw_shared(ax, problem, xs, ys)
    ax.scatter(xs[1:], ys[1:], s=12, color=_CUSTOMER_GREY, zorder=3, label="customer", gid="customers")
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


def _nearest_stop(c, route, xs, ys):
    """Where transfer customer c is tied: the stop of its shared route nearest to it, the depot
    among them, c itself left out (it is one of the route's stops); the first on a tie."""
    stops = [k for k in [0, *route] if k != c]
    return min(stops, key=lambda k: (xs[k] - xs[c]) ** 2 + (ys[k] - ys[c]) ** 2)


def plot_solution(run, problem, ax=None, legend=True):
    """The map of a run's best: the vehicle paths from the depot (one line each, transfer
    customers left out of them; distinct colours, then line styles beyond them), the shared
    routes faint beneath, the customers in grey, and each transfer customer tied by a dashed line
    to the nearest stop of the shared route that carries it. legend: below the map, or none."""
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
            stop = _nearest_stop(c, shared[route_of[c]], xs, ys)
            ties.append([(xs[c], ys[c]), (xs[stop], ys[stop])])
    ax.add_collection(
        LineCollection(
            ties,
            colors=_palette()["tie"],
            linewidths=0.8,
            linestyles="--",
            zorder=2,
            # No legend entry for what is not drawn.
            label="tie to its shared route" if ties else "_ties",
            gid="ties",
        )
    )

    drawn = 0
    on_path = set()
    colours = _palette()["routes"]
    for number, route in enumerate(run.routes, start=1):
        path = [c for c in route if c not in transfer]
        if not path:
            continue
        colour, style = _route_style(drawn, colours)
        on_path.update(path)
        nodes = [0, *path, 0]
        ax.plot(
            [xs[c] for c in nodes],
            [ys[c] for c in nodes],
            color=colour,
            linestyle=style,
            linewidth=1.2,
            zorder=3,
            label=f"_route {number}",
            gid=f"route-{number}",
        )
        drawn += 1

    served = [c for c in range(1, problem.dimension) if c in on_path]
    ax.scatter(
        [xs[c] for c in served],
        [ys[c] for c in served],
        s=10,
        color=_CUSTOMER_GREY,
        edgecolors="white",
        linewidths=0.3,
        zorder=4,
        label="customer",
        gid="customers",
    )
    unserved = [c for c in range(1, problem.dimension) if c not in on_path and c not in transfer]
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
        label="transfer customer" if shown else "_transfer customers",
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
        legend,
    )
    return ax


def _integer_ticks(axis):
    from matplotlib.ticker import MaxNLocator

    axis.set_major_locator(MaxNLocator(integer=True))


# What plot_levels says when no run completed a level: each run is then the one point of its end.
ONE_POINT_NOTE = "each run ended within its first level\n(its budget): one point, its best at its end"


def plot_levels(runs, ax=None, legend=True):
    """Each run's best cost at the end of each temperature level, against the generations made.

    A budget that ends the runs within their first level (max_generations or max_seconds below
    one level's worth) leaves each run one point, its best at its end: the Axes says so in a note
    (gid "note"); plot_trace shows such runs as they went. legend: beside the data, or none."""
    ax = _axes(ax)
    runs = list(runs)
    for run in runs:
        ax.plot(run.level_generations, run.levels, marker=".", markersize=4, linewidth=1, label=f"seed {run.seed}")
    ax.set_xlabel("generations")
    ax.set_ylabel("best cost at the level's end")
    _integer_ticks(ax.xaxis)
    _integer_ticks(ax.yaxis)
    if runs and all(len(run.levels) <= 1 for run in runs):
        # Above the data, not over it; the points from the start, not at the middle of a span
        # of one generation.
        ax.text(0.0, 1.02, ONE_POINT_NOTE, transform=ax.transAxes, va="bottom", ha="left", fontsize="small", gid="note")
        ends = [g for run in runs for g in run.level_generations]
        if ends:
            ax.set_xlim(0, 1.1 * max(ends))
    if legend:
        _legend_beside(ax)
    return ax


_TRACE_AXES = {"generations": (0, "generations"), "seconds": (1, "seconds")}


def _records(run):
    """(generation, seconds, cost) of each record: the run's anytime trace where runs keep one,
    otherwise its level ends."""
    trace = getattr(run, "trace", None)
    if trace is not None:
        return [(record[0], record[1], record[2]) for record in trace]
    return list(zip(run.level_generations, run.level_seconds, run.levels))


def _first_feasible_after_start(run):
    """The cost of the run's first feasible record after its initial generation's, or None (a
    trace's rows say whether they are feasible; level ends do not, and count as feasible)."""
    trace = getattr(run, "trace", None)
    rows = [(r[2], r[3]) for r in trace] if trace is not None else [(cost, True) for cost in run.levels]
    later = [cost for cost, feasible in rows[1:] if feasible]
    return later[0] if later else None


def plot_trace(runs, ax=None, x="seconds", gap_to=None, log=False, trim=None, legend=True):
    """Each run's best cost as it went, against x ("seconds" or "generations"); with gap_to (a
    reference cost, such as the best known), the gap above it in percent instead of the cost.

    The initial generation's cost, far above the rest, would take most of the height: by default
    (trim=None) the y axis ends a little above the highest first feasible cost after the initial
    generation's (the lines go on above it), unless log=True, which shows every cost on a log axis
    (the gaps on a symmetric log axis, linear within 1 %). trim=True or False sets the trim
    whatever the axis. legend: beside the data, or none."""
    if x not in _TRACE_AXES:
        raise ValueError(f"x must be 'seconds' or 'generations', not {x!r}")
    if gap_to is not None and not gap_to > 0:
        raise ValueError(f"gap_to must be a positive cost, not {gap_to!r}")
    column, label = _TRACE_AXES[x]
    ax = _axes(ax)
    runs = list(runs)

    def shown(cost):
        return cost if gap_to is None else 100.0 * (cost - gap_to) / gap_to

    lowest = None
    for run in runs:
        records = _records(run)
        xs = [record[column] for record in records]
        ys = [shown(record[2]) for record in records]
        ax.plot(xs, ys, drawstyle="steps-post", linewidth=1, label=f"seed {run.seed}")
        if ys:
            lowest = min(ys) if lowest is None else min(lowest, min(ys))
    ax.set_xlabel(label)
    ax.set_ylabel("best cost" if gap_to is None else f"gap to {gap_to:g} (%)")
    if log:
        if gap_to is None:
            ax.set_yscale("log")
        else:
            ax.set_yscale("symlog", linthresh=1.0)
    if trim is None:
        trim = not log
    tops = [shown(cost) for cost in map(_first_feasible_after_start, runs) if cost is not None]
    if trim and tops and lowest is not None:
        top = max(tops)
        margin = 0.05 * (top - lowest) if top > lowest else max(abs(top) * 0.01, 1.0)
        ax.set_ylim(lowest - margin, top + margin)
    if legend:
        _legend_beside(ax)
    return ax


def _technique_name(value):
    from ._display import _TECHNIQUES

    try:
        return _TECHNIQUES.get(int(value), f"technique {value}")
    except (TypeError, ValueError):
        return str(value)


def _boxplot(ax, data, labels):
    """Axes.boxplot with its labels under the keyword the installed matplotlib takes (labels
    became tick_labels in 3.9 and was removed in 3.11)."""
    import matplotlib

    major, minor = (int(part) for part in matplotlib.__version__.split(".")[:2])
    keyword = "tick_labels" if (major, minor) >= (3, 9) else "labels"
    return ax.boxplot(data, **{keyword: labels})


def _draw_boxes(ax, groups, name, tilt, label=True):
    drawn = _boxplot(ax, [list(costs) for _, costs in groups], [name(key) for key, _ in groups])
    for line in drawn["medians"]:
        line.set_gid("median")
    if label:
        ax.set_ylabel("cost")
    if tilt:
        for text in ax.get_xticklabels():
            text.set_rotation(30)
            text.set_horizontalalignment("right")
            text.set_rotation_mode("anchor")


def plot_costs(frame, by="technique", ax=None, columns=None):
    """Box plots of the runs' costs, one per value of the column by (techniques by their names,
    DE/rand/1/bin ...), each instance in a panel of its own with its own cost axis.

    frame: a pandas DataFrame with the columns of Result.to_dataframe (several results'
    concatenated), or a Result, or a list of Results. One instance, or an Axes given: that Axes
    (several instances on it side by side, each box named with its instance). Several instances
    and no Axes: a Figure of one panel per instance, columns panels a row (by default up to 3)."""
    from ._optional import require

    pandas = require("pandas", "plot_costs")

    if hasattr(frame, "to_dataframe"):
        frame = frame.to_dataframe()
    elif isinstance(frame, (list, tuple)):
        frame = pandas.concat([one.to_dataframe() for one in frame], ignore_index=True)
    for column in (by, "cost"):
        if column not in frame.columns:
            raise ValueError(f"the frame has no column {column!r}")

    def value_name(value):
        return _technique_name(value) if by == "technique" else str(value)

    if "instance" not in frame.columns or by == "instance":
        axes = _axes(ax)
        groups = list(frame.groupby([by], sort=False)["cost"])
        _draw_boxes(axes, groups, lambda key: value_name(key[0] if isinstance(key, tuple) else key), False)
        return axes

    instances = list(dict.fromkeys(frame["instance"]))
    if len(instances) == 1 or ax is not None:
        axes = _axes(ax)
        groups = list(frame.groupby(["instance", by], sort=False)["cost"])
        several = len(instances) > 1

        def name(key):
            return f"{key[0]}\n{value_name(key[1])}" if several else value_name(key[1])

        _draw_boxes(axes, groups, name, several)
        if not several:
            axes.set_title(str(instances[0]), fontsize="medium")
        return axes

    import matplotlib.pyplot as plt

    columns = min(3, len(instances)) if columns is None else columns
    rows = -(-len(instances) // columns)
    figure, panels = plt.subplots(
        rows, columns, figsize=(2.4 * columns, 2.6 * rows), squeeze=False, layout="constrained"
    )
    flat = [panel for row in panels for panel in row]
    for k, (panel, name) in enumerate(zip(flat, instances)):
        groups = list(frame[frame["instance"] == name].groupby([by], sort=False)["cost"])
        _draw_boxes(panel, groups, lambda key: value_name(key[0] if isinstance(key, tuple) else key), True, k % columns == 0)
        panel.set_title(str(name), fontsize="medium")
    for panel in flat[len(instances) :]:
        panel.set_visible(False)
    return figure
