"""What a notebook shows of a Problem and a Result: small HTML tables, well-formed XML so that any
reader of XHTML takes them too."""

from html import escape

_TECHNIQUES = {1: "DE/rand/1/bin", 2: "DE/rand/1/exp", 3: "DE/best/1/bin", 4: "DE/best/1/exp"}

_STYLE = "border-collapse:collapse;text-align:right"


def _row(cells, tag="td", attributes=""):
    return f"<tr{attributes}>" + "".join(f"<{tag}>{escape(str(cell))}</{tag}>" for cell in cells) + "</tr>"


def problem_html(problem):
    """Name, size, capacity, fleet and shared routes of a Problem."""
    routes = problem.shared_routes
    residuals = problem.shared_residuals
    head = _row(["name", problem.name], "th", ' style="text-align:left"')
    rows = [
        _row(["customers", problem.dimension - 1]),
        _row(["capacity", problem.capacity]),
        _row(["vehicles", problem.vehicles]),
        _row(["shared routes", len(routes)]),
        _row(["transfer car", problem.transfer_car_cost]),
    ]
    shared = "".join(
        _row([f"S{k + 1}", " ".join(map(str, route)), residual])
        for k, (route, residual) in enumerate(zip(routes, residuals))
    )
    detail = ""
    if routes:
        detail = (
            f'<table class="varno-shared-routes" style="{_STYLE}">'
            + _row(["shared route", "customers", "residual"], "th")
            + shared
            + "</table>"
        )
    return f'<div class="varno-problem"><table style="{_STYLE}">{head}{"".join(rows)}</table>{detail}</div>'


def result_html(result, name, technique):
    """One row per run; the best run's row is bold and marked."""
    runs = list(result)
    costs = [run.cost for run in runs]
    # The first of the lowest cost, as Result.best picks it.
    best = costs.index(min(costs)) if costs else None
    caption = (
        f"{name}, technique {technique} ({_TECHNIQUES.get(technique, '?')}): {len(runs)} "
        f"run{'' if len(runs) == 1 else 's'}, best cost {costs[best] if costs else '-'}"
    )
    rows = []
    for k, run in enumerate(runs):
        marked = k == best
        cells = [
            run.seed,
            run.cost,
            "yes" if run.feasible else "no",
            run.transfer_cars,
            run.generations,
            f"{run.seconds:.3f}",
            "best" if marked else "",
        ]
        attributes = ' class="best" style="font-weight:bold"' if marked else ""
        rows.append(_row(cells, "td", attributes))
    head = _row(["seed", "cost", "feasible", "transfer cars", "generations", "seconds", ""], "th")
    return (
        f'<div class="varno-result"><table style="{_STYLE}"><caption>{escape(caption)}</caption>'
        f"{head}{''.join(rows)}</table></div>"
    )
