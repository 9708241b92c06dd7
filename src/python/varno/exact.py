"""The proved optimum of a problem, or a bound on it: a branch-and-cut on SCIP through PySCIPOpt.

    import varno
    problem = varno.Problem.read("data/A-n32-k5.vrp", "data/A-n32-k5_Gurobi.txt")
    result = varno.exact(problem, time_limit=60)
    print(result.status, result.cost, result.bound)

The model is the problem as the solver prices it (docs/exact.md writes it down): at most `vehicles`
routes, a customer transferred only within its shared route's residual, the transferred demand
carried by ceil(demand / capacity) transfer cars, no route above the capacity. PySCIPOpt is an
optional dependency (pip install "varno[exact]"), imported when exact is called; `main` is the
program varno-exact.
"""

from __future__ import annotations

import argparse
import hashlib
import math
import os
import queue
import sys
import time
from dataclasses import dataclass
from typing import Any, Callable, Dict, List, Optional, Sequence, Tuple, Union

from ._varno import Evaluation, InputError, Problem, Run, evaluate

__all__ = ["ExactResult", "ExactSolution", "ExactStatus", "exact", "main"]

_EXTRA = 'pip install "varno[exact]"'
_EPS = 1e-6


def _pyscipopt() -> Any:
    try:
        import pyscipopt
    except ImportError as error:
        raise ImportError(f"varno.exact needs PySCIPOpt, which is not installed: {_EXTRA}") from error
    return pyscipopt


@dataclass(frozen=True)
class ExactSolution:
    """A solution of the model: every vehicle route's path (empty ones included) and the transfer customers."""

    routes: List[List[int]]
    transfer_customers: List[int]
    cost: int
    transfer_cars: int

    def evaluate(self, problem: Problem) -> Evaluation:
        """The solution priced by the solver's own evaluation (its cost is this cost)."""
        return evaluate(problem, self.routes, self.transfer_customers)

    def to_sol(self) -> str:
        """The solution as a CVRPLIB solution, in the layout varno-kit sol writes (check and plot read it)."""
        lines = []
        for route in (r for r in self.routes if r):
            lines.append(f"Route #{len(lines) + 1}:" + "".join(f" {c}" for c in route))
        lines.append(f"Cost {self.cost}")
        lines.append("Transfer customers:" + "".join(f" {c}" for c in self.transfer_customers))
        lines.append(f"Transfer cars: {self.transfer_cars}")
        return "\n".join(lines) + "\n"


@dataclass(frozen=True)
class ExactStatus:
    """The search at one moment, as exact's callback is given it: at a new best and a better bound."""

    seconds: float
    nodes: int
    best_cost: Optional[int]
    bound: float


@dataclass(frozen=True)
class ExactResult:
    """What exact found: its best solution (None when it found none), the bound, how the search ended."""

    solution: Optional[ExactSolution]
    bound: float
    status: str  # "optimal", "infeasible", "time limit" or "interrupted"
    nodes: int
    cuts: int  # capacity cuts added
    seconds: float
    threads: int = 1

    @property
    def cost(self) -> Optional[int]:
        """The best solution's cost, or None."""
        return None if self.solution is None else self.solution.cost

    @property
    def gap(self) -> Optional[float]:
        """(cost - bound) / cost, 0 once proved optimal; None without a solution."""
        if self.solution is None:
            return None
        if self.status == "optimal":
            return 0.0
        return max(0.0, (self.cost - self.bound) / self.cost) if self.cost else 0.0


class _Data:
    """The problem's numbers as the model reads them."""

    def __init__(self, problem: Problem) -> None:
        self.problem = problem
        self.n = problem.dimension
        self.capacity = problem.capacity
        self.vehicles = problem.vehicles
        self.demand = list(problem.demands)
        self.car_price = problem.transfer_car_cost
        self.residual = list(problem.shared_residuals)
        # A customer named on two shared routes belongs to the last, as the reader keeps it.
        self.shared_of: List[Optional[int]] = [None] * self.n
        for s, route in enumerate(problem.shared_routes):
            for c in route:
                if 0 < c < self.n:
                    self.shared_of[c] = s
        self.customers = list(range(1, self.n))
        # Only a customer whose demand its shared route's residual can take is ever transferred.
        self.candidates = [
            c
            for c in self.customers
            if self.shared_of[c] is not None and self.demand[c] <= self.residual[self.shared_of[c]]
        ]
        self.candidate = [False] * self.n
        for c in self.candidates:
            self.candidate[c] = True
        self.distance = [[problem.distance(i, j) for j in range(self.n)] for i in range(self.n)]

    def edges(self) -> List[Tuple[int, int]]:
        return [(i, j) for i in range(self.n) for j in range(i + 1, self.n)]


def _capacity_cut(data: _Data, members: Sequence[int]) -> Tuple[int, Dict[int, float]]:
    """The rounded capacity cut of a customer set S: x(delta(S)) + 2 sum w_c t_c >= 2 k, as (k, w).

    k is the vehicles S needs when nothing is transferred; w_c credits what transferring c can
    save, given the most demand that can leave S (per shared route, the smaller of its candidates'
    demand in S and its residual)."""
    q = sum(data.demand[c] for c in members)
    Q = data.capacity
    k = max(1, -(-q // Q))
    extra = q - (k - 1) * Q  # the demand that forces the last vehicle
    candidates = [c for c in members if data.candidate[c]]
    if extra <= 0:
        # Customers of no demand: one vehicle unless every one is transferred.
        return k, {c: 1.0 for c in candidates}
    per_route: Dict[int, int] = {}
    for c in candidates:
        s = data.shared_of[c]
        per_route[s] = per_route.get(s, 0) + data.demand[c]
    leaving = sum(min(total, data.residual[s]) for s, total in per_route.items())
    if leaving < extra:
        return k, {}
    if leaving < Q + extra:
        return k, {c: min(1.0, data.demand[c] / extra) for c in candidates if data.demand[c] > 0}
    return k, {c: float(-(-data.demand[c] // Q)) for c in candidates if data.demand[c] > 0}


class _Separation:
    """Finds violated capacity cuts at a point (x on the edges, t on the candidates)."""

    def __init__(self, data: _Data) -> None:
        self.data = data

    def point(self, xs: Dict[Tuple[int, int], float], ts: Dict[int, float]) -> Tuple[list, list]:
        n = self.data.n
        adjacent: List[Dict[int, float]] = [dict() for _ in range(n)]
        for (i, j), value in xs.items():
            if value > _EPS:
                adjacent[i][j] = adjacent[i].get(j, 0.0) + value
                adjacent[j][i] = adjacent[j].get(i, 0.0) + value
        degree = [sum(adjacent[c].values()) for c in range(n)]
        return adjacent, degree

    def violation(self, members: Sequence[int], crossing: float, ts: Dict[int, float]) -> List[Tuple[float, tuple]]:
        """The cuts of S that the point violates, each as (violation, cut)."""
        data = self.data
        found = []
        k, w = _capacity_cut(data, members)
        rounded = 2 * k - 2 * sum(w[c] * ts.get(c, 0.0) for c in w)
        if crossing < rounded - 1e-4:
            found.append((rounded - crossing, ("rounded", tuple(sorted(members)), k, w)))
        else:
            Q = data.capacity
            fractional = 2.0 * sum(data.demand[c] * (1.0 - ts.get(c, 0.0)) for c in members) / Q
            if crossing < fractional - 1e-4:
                coefficients = {c: 2.0 * data.demand[c] / Q for c in members if data.candidate[c] and data.demand[c]}
                rhs = 2.0 * sum(data.demand[c] for c in members) / Q
                found.append((fractional - crossing, ("fractional", tuple(sorted(members)), rhs, coefficients)))
        return found

    def integer_cuts(self, xs: Dict[Tuple[int, int], float], ts: Dict[int, float]) -> list:
        """At an integer point: every route's customers (or subtour) that break a cut."""
        adjacent, degree = self.point(xs, ts)
        seen = [False] * self.data.n
        cuts = []
        for start in self.data.customers:
            if seen[start] or degree[start] < 0.5:
                continue
            members, stack = [], [start]
            seen[start] = True
            while stack:
                c = stack.pop()
                members.append(c)
                for j, value in adjacent[c].items():
                    if j != 0 and value > 0.5 and not seen[j]:
                        seen[j] = True
                        stack.append(j)
            inside = set(members)
            crossing = sum(degree[c] for c in members) - 2 * sum(
                value for c in members for j, value in adjacent[c].items() if j > c and j in inside
            )
            cuts += [cut for _, cut in self.violation(members, crossing, ts)]
        return cuts

    def fractional_cuts(self, xs: Dict[Tuple[int, int], float], ts: Dict[int, float], most: int = 60) -> list:
        """Sets grown greedily from every customer along the heaviest edges, and their violated cuts.

        The set's demand, the demand that can leave it and its crossing weight are kept as it
        grows, so that a set is only costed whole when it breaks a cut."""
        data = self.data
        Q = data.capacity
        adjacent, degree = self.point(xs, ts)
        limit = data.n - 1
        found: Dict[tuple, Tuple[float, tuple]] = {}
        for start in data.customers:
            if degree[start] < _EPS:
                continue
            inside = {start}
            members = [start]
            crossing = degree[start]
            weight = {j: v for j, v in adjacent[start].items() if j != 0}
            demand = data.demand[start]
            routed = demand * (1.0 - ts.get(start, 0.0))
            by_route: Dict[int, int] = {}
            leaving = 0
            moved = []  # members with some transfer
            if data.candidate[start]:
                by_route[data.shared_of[start]] = demand
                leaving = min(demand, data.residual[data.shared_of[start]])
                if ts.get(start, 0.0) > _EPS:
                    moved.append(start)
            while weight and len(members) < limit:
                j = max(weight, key=weight.__getitem__)
                crossing += degree[j] - 2 * weight.pop(j)
                inside.add(j)
                members.append(j)
                for k, v in adjacent[j].items():
                    if k != 0 and k not in inside:
                        weight[k] = weight.get(k, 0.0) + v
                q = data.demand[j]
                demand += q
                tj = ts.get(j, 0.0)
                routed += q * (1.0 - tj)
                if data.candidate[j]:
                    s = data.shared_of[j]
                    before = by_route.get(s, 0)
                    by_route[s] = before + q
                    r = data.residual[s]
                    leaving += min(before + q, r) - min(before, r)
                    if tj > _EPS:
                        moved.append(j)
                k = max(1, -(-demand // Q))
                extra = demand - (k - 1) * Q
                if extra <= 0 or leaving < extra:
                    credit = 0.0 if extra > 0 else sum(ts[c] for c in moved)
                elif leaving < Q + extra:
                    credit = sum(min(1.0, data.demand[c] / extra) * ts[c] for c in moved)
                else:
                    credit = sum(-(-data.demand[c] // Q) * ts[c] for c in moved)
                amount = max(2 * k - 2 * credit, 2.0 * routed / Q) - crossing
                if amount > 1e-4:
                    key = tuple(sorted(members))
                    if key not in found:
                        for violated, cut in self.violation(members, crossing, ts):
                            found[key] = (violated, cut)
        ranked = sorted(found.values(), key=lambda item: -item[0])
        return [cut for _, cut in ranked[:most]]


def _start_values(data: _Data, start: Any) -> Optional[Tuple[List[List[int]], List[int]]]:
    """The paths and transfer customers of a start: a Run, or routes (a customer in none is transferred)."""
    if start is None:
        return None
    if isinstance(start, (Run, ExactSolution)):
        transferred = set(start.transfer_customers)
        paths = [[c for c in route if c not in transferred] for route in start.routes]
        return paths, sorted(transferred)
    routes = [[int(c) for c in route] for route in start]
    served = {c for route in routes for c in route}
    return routes, [c for c in data.customers if c not in served]


def _paths_of(data: _Data, xs: Dict[Tuple[int, int], float]) -> List[List[int]]:
    """The routes of an integer point: walks from the depot along the chosen edges, each used once."""
    n = data.n
    uses = [[0] * n for _ in range(n)]
    for (i, j), value in xs.items():
        uses[i][j] = uses[j][i] = int(round(value))
    paths = []
    for first in range(1, n):
        while uses[0][first] > 0:
            uses[0][first] -= 1
            uses[first][0] -= 1
            path, current = [first], first
            while True:
                following = next((j for j in range(1, n) if uses[current][j] > 0), None)
                if following is None:
                    break  # back to the depot
                uses[current][following] -= 1
                uses[following][current] -= 1
                path.append(following)
                current = following
            uses[current][0] -= 1
            uses[0][current] -= 1
            paths.append(path)
    return paths


def exact(
    problem: Problem,
    time_limit: Optional[float] = None,
    threads: int = 1,
    start: Union[Run, ExactSolution, Sequence[Sequence[int]], None] = None,
    callback: Optional[Callable[[ExactStatus], object]] = None,
) -> ExactResult:
    """The problem's optimum (or the best solution and a bound within time_limit seconds).

    start: a Run, an ExactSolution or routes (lists of customers; a customer in none is a
    transfer customer), handed to the search as its first solution when it is one of the model
    (routes within the capacity, transfers within their residuals). callback: called with an
    ExactStatus at every new best solution and better bound; a true answer stops the search
    (status "interrupted"). threads: searches raced side by side with different seeds, each in a
    process of its own; the first to finish decides, and the bound is the best of theirs.
    Requires PySCIPOpt (pip install "varno[exact]").
    """
    _pyscipopt()
    if not isinstance(problem, Problem):
        raise TypeError("exact() takes a varno.Problem")
    if time_limit is not None and not time_limit > 0:
        raise ValueError("time_limit must be a positive number of seconds")
    if not isinstance(threads, int) or threads < 1:
        raise ValueError("threads must be a whole number of at least 1")
    if threads == 1:
        return _solve(problem, time_limit, start, callback, seed=0)
    if callback is not None:
        raise ValueError("a callback needs threads=1: the raced searches run in processes of their own")
    return _race(problem, time_limit, threads, start)


def _race_worker(problem: Problem, time_limit: Optional[float], start: Any, seed: int, stop: Any, out: Any) -> None:
    try:
        out.put(_solve(problem, time_limit, start, None, seed=seed, should_stop=stop.is_set))
    except BaseException as error:  # the parent raises it
        out.put(error)


def _race(problem: Problem, time_limit: Optional[float], threads: int, start: Any) -> ExactResult:
    """Searches with different seeds side by side; the first to prove decides, the others stop.

    Every search's bound holds for the problem, so the race's bound is the highest of them."""
    import multiprocessing

    began = time.monotonic()
    context = multiprocessing.get_context("spawn")
    stop = context.Event()
    out = context.Queue()
    workers = [
        context.Process(target=_race_worker, args=(problem, time_limit, start, seed, stop, out), daemon=True)
        for seed in range(threads)
    ]
    for worker in workers:
        worker.start()
    results: List[ExactResult] = []
    errors: List[BaseException] = []
    try:
        while len(results) + len(errors) < threads:
            try:
                item = out.get(timeout=1.0)
            except queue.Empty:
                # A search killed outright (out of memory) says nothing.
                if not any(worker.is_alive() for worker in workers) and out.empty():
                    break
                continue
            if isinstance(item, BaseException):
                errors.append(item)
                continue
            results.append(item)
            if item.status in ("optimal", "infeasible"):
                stop.set()
    finally:
        stop.set()
        for worker in workers:
            worker.join()
    finished = [r for r in results if r.status in ("optimal", "infeasible")]
    # A proof holds whatever befell the other searches; without one, the race is only as whole
    # as its every search.
    if not finished and errors:
        raise errors[0]
    if not finished and len(results) < threads:
        raise RuntimeError("a raced search ended without a result")
    solutions = [r.solution for r in results if r.solution is not None]
    best = min(solutions, key=lambda s: s.cost) if solutions else None
    if finished:
        status, bound = finished[0].status, finished[0].bound
    else:
        status = "time limit" if all(r.status == "time limit" for r in results) else "interrupted"
        bound = max(r.bound for r in results)
        if best is not None and bound > best.cost - 1 + _EPS:
            status, bound = "optimal", float(best.cost)
    return ExactResult(
        best, bound, status, sum(r.nodes for r in results), sum(r.cuts for r in results),
        time.monotonic() - began, threads,
    )


def _solve(
    problem: Problem,
    time_limit: Optional[float],
    start: Any,
    callback: Optional[Callable[[ExactStatus], object]],
    seed: int,
    should_stop: Optional[Callable[[], bool]] = None,
) -> ExactResult:
    scip = _pyscipopt()
    data = _Data(problem)
    began = time.monotonic()
    model = scip.Model(problem.name)
    model.hideOutput()
    model.setParam("randomization/randomseedshift", seed)
    model.setParam("randomization/permutationseed", seed)
    # The capacity cuts live outside the rows SCIP sees: no symmetry or dual reduction may assume
    # the rows are the whole problem.
    model.setParam("misc/usesymmetry", 0)
    model.setParam("misc/allowstrongdualreds", False)
    if time_limit is not None:
        model.setParam("limits/time", float(time_limit))

    x: Dict[Tuple[int, int], Any] = {}
    for i, j in data.edges():
        upper = 2 if i == 0 else 1
        x[i, j] = model.addVar(f"x_{i}_{j}", vtype="I" if i == 0 else "B", lb=0, ub=upper, obj=data.distance[i][j])
    t = {c: model.addVar(f"t_{c}", vtype="B", obj=0) for c in data.candidates}
    cars = model.addVar("cars", vtype="I", lb=0, obj=data.car_price) if data.candidates else None

    def star(c: int) -> List[Any]:
        return [x[min(c, j), max(c, j)] for j in range(data.n) if j != c]

    for c in data.customers:
        served = 2 - 2 * t[c] if c in t else 2
        model.addCons(scip.quicksum(star(c)) == served, name=f"degree_{c}")
    model.addCons(scip.quicksum(star(0)) <= 2 * data.vehicles, name="fleet")
    # An edge between customers is used only if neither is transferred, and never by two whose
    # demands together exceed the capacity.
    for (i, j), variable in x.items():
        if i == 0:
            continue
        if data.demand[i] + data.demand[j] > data.capacity:
            model.chgVarUb(variable, 0)
            continue
        for c in (i, j):
            if c in t:
                model.addCons(variable + t[c] <= 1, name=f"served_{i}_{j}_{c}")
    for s, residual in enumerate(data.residual):
        members = [c for c in data.candidates if data.shared_of[c] == s]
        if members and sum(data.demand[c] for c in members) > residual:
            model.addCons(scip.quicksum(data.demand[c] * t[c] for c in members) <= residual, name=f"residual_{s}")
    if cars is not None:
        model.addCons(
            data.capacity * cars >= scip.quicksum(data.demand[c] * t[c] for c in data.candidates), name="cars"
        )
    model.setObjIntegral()

    separation = _Separation(data)
    counters = {"cuts": 0}

    def values(solution: Any) -> Tuple[Dict[Tuple[int, int], float], Dict[int, float]]:
        if solution is None:
            return {e: v.getLPSol() for e, v in x.items()}, {c: v.getLPSol() for c, v in t.items()}
        return (
            {e: model.getSolVal(solution, v) for e, v in x.items()},
            {c: model.getSolVal(solution, v) for c, v in t.items()},
        )

    def add(cut: tuple) -> None:
        kind, members, right, credit = cut
        inside = set(members)
        row = model.createEmptyRowUnspec(
            name=f"capacity_{counters['cuts']}", lhs=float(2 * right if kind == "rounded" else right), rhs=None,
            local=False, removable=True,
        )
        model.cacheRowExtensions(row)
        for c in members:
            for j in range(data.n):
                if j not in inside:
                    model.addVarToRow(row, x[min(c, j), max(c, j)], 1.0)
        for c, w in credit.items():
            model.addVarToRow(row, t[c], 2.0 * w if kind == "rounded" else w)
        model.flushRowExtensions(row)
        model.addCut(row, forcecut=True)
        # The pool gives it back when a later point breaks it, and ages it out when none does.
        model.addPoolCut(row)
        counters["cuts"] += 1

    class CapacityCuts(scip.Conshdlr):  # type: ignore[misc, name-defined]
        def conscheck(self, constraints, solution, checkintegrality, checklprows, printreason, completely):
            xs, ts = values(solution)
            return {"result": scip.SCIP_RESULT.INFEASIBLE if separation.integer_cuts(xs, ts) else scip.SCIP_RESULT.FEASIBLE}

        def consenfolp(self, constraints, nusefulconss, solinfeasible):
            cuts = separation.integer_cuts(*values(None))
            for cut in cuts:
                add(cut)
            return {"result": scip.SCIP_RESULT.SEPARATED if cuts else scip.SCIP_RESULT.FEASIBLE}

        def consenfops(self, constraints, nusefulconss, solinfeasible, objinfeasible):
            xs = {e: model.getSolVal(None, v) for e, v in x.items()}
            ts = {c: model.getSolVal(None, v) for c, v in t.items()}
            return {"result": scip.SCIP_RESULT.INFEASIBLE if separation.integer_cuts(xs, ts) else scip.SCIP_RESULT.FEASIBLE}

        def conssepalp(self, constraints, nusefulconss):
            cuts = separation.fractional_cuts(*values(None))
            for cut in cuts:
                add(cut)
            return {"result": scip.SCIP_RESULT.SEPARATED if cuts else scip.SCIP_RESULT.DIDNOTFIND}

        def conslock(self, constraint, locktype, nlockspos, nlocksneg):
            pass

    model.includeConshdlr(
        CapacityCuts(), "capacity", "rounded capacity cuts crediting transfers", sepapriority=1000,
        enfopriority=-1, chckpriority=-1, sepafreq=1, needscons=False,
    )

    # Progress for the callback, and the outside stop of a race.
    watched = callback is not None or should_stop is not None
    if watched:

        class Progress(scip.Eventhdlr):  # type: ignore[misc, name-defined]
            last = (None, -math.inf)

            def eventinit(self):
                self.model.catchEvent(scip.SCIP_EVENTTYPE.BESTSOLFOUND, self)
                self.model.catchEvent(scip.SCIP_EVENTTYPE.NODESOLVED, self)

            def eventexec(self, event):
                if should_stop is not None and should_stop():
                    self.model.interruptSolve()
                    return
                if callback is None:
                    return
                best = None
                if self.model.getNSols() > 0:
                    best = int(round(self.model.getSolObjVal(self.model.getBestSol())))
                bound = self.model.getDualbound()
                if (best, bound) == self.last:
                    return
                self.last = (best, bound)
                status = ExactStatus(time.monotonic() - began, self.model.getNNodes(), best, bound)
                if callback(status):
                    self.model.interruptSolve()

        model.includeEventhdlr(Progress(), "progress", "the callback's moments")

    paths_and_transfers = _start_values(data, start)
    if paths_and_transfers is not None:
        _add_start(model, data, x, t, cars, *paths_and_transfers)

    model.optimize()
    return _result(model, data, x, t, counters["cuts"], time.monotonic() - began)


def _add_start(model: Any, data: _Data, x: dict, t: dict, cars: Any, paths: list, transferred: list) -> bool:
    """Hands the start to SCIP if it is a solution of the model; SCIP checks it whole."""
    if any(c not in t for c in transferred):
        return False
    solution = model.createSol()
    uses: Dict[Tuple[int, int], int] = {}
    for path in paths:
        if not path:
            continue
        stops = [0] + list(path) + [0]
        for a, b in zip(stops, stops[1:]):
            e = (min(a, b), max(a, b))
            uses[e] = uses.get(e, 0) + 1
    for e, variable in x.items():
        model.setSolVal(solution, variable, uses.get(e, 0))
    for c, variable in t.items():
        model.setSolVal(solution, variable, 1 if c in set(transferred) else 0)
    if cars is not None:
        moved = sum(data.demand[c] for c in transferred)
        model.setSolVal(solution, cars, -(-moved // data.capacity))
    return bool(model.addSol(solution))


_STATUS = {"optimal": "optimal", "infeasible": "infeasible", "timelimit": "time limit"}


def _result(model: Any, data: _Data, x: dict, t: dict, cuts: int, seconds: float) -> ExactResult:
    status = _STATUS.get(model.getStatus(), "interrupted")
    solution = None
    if model.getNSols() > 0:
        best = model.getBestSol()
        xs = {e: model.getSolVal(best, v) for e, v in x.items()}
        transferred = sorted(c for c, v in t.items() if model.getSolVal(best, v) > 0.5)
        paths = _paths_of(data, xs)
        routes = paths + [[] for _ in range(data.vehicles - len(paths))]
        priced = evaluate(data.problem, routes, transferred)
        # The solution checked whole by the solver's own evaluation: a mismatch is a fault of the model.
        objective = int(round(model.getSolObjVal(best)))
        if priced.cost != objective or not priced.feasible or not priced.within_residuals:
            raise RuntimeError(f"the model's solution of {objective} is priced {priced!r} by evaluate")
        solution = ExactSolution(routes, transferred, priced.cost, priced.transfer_cars)
    if status == "infeasible":
        bound = math.inf
    elif status == "optimal" and solution is not None:
        bound = float(solution.cost)
    else:
        bound = float(model.getDualbound())
    return ExactResult(solution, bound, status, int(model.getNNodes()), cuts, seconds)


def proved_text(
    problem: Problem, result: ExactResult, instance: Optional[str] = None, shared: Optional[str] = None
) -> str:
    """What a search proved, as NAME.opt holds it (docs/files.md): the status, the best cost, the bound,
    and what it was proved of: the fleet, and, for a problem read from files (``instance``, with
    ``shared`` or None without a shared-route file), the SHA-256 of each. A problem made from values
    has no files: its text names the fleet alone."""
    lines = [f"NAME : {problem.name}", f"STATUS : {result.status}"]
    if result.cost is not None:
        lines.append(f"COST : {result.cost}")
    if result.status != "infeasible":
        lines.append(f"BOUND : {result.bound:.10g}")
    lines.append(f"VEHICLES : {problem.vehicles}")
    if instance is not None:
        lines.append(f"INSTANCE_SHA256 : {_sha256(instance)}")
        lines.append(f"SHARED_SHA256 : {'none' if shared is None else _sha256(shared)}")
    return "\n".join(lines) + "\n"


def _sha256(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


class _Outputs:
    """The files a search writes, each created exclusively before it starts (an existing file, or a
    symlink, is never written through), so that a long search is never lost to a file that cannot
    be made; each created and left unwritten is removed."""

    def __init__(self) -> None:
        self._files: Dict[str, Any] = {}

    def claim(self, path: str) -> None:
        self._files[path] = open(path, "x", encoding="utf-8", newline="")

    def write(self, path: str, text: str) -> None:
        with self._files.pop(path) as out:
            out.write(text)

    def __enter__(self) -> "_Outputs":
        return self

    def __exit__(self, *exc: Any) -> None:
        for path, out in self._files.items():
            out.close()
            os.remove(path)


def main(argv: Optional[Sequence[str]] = None) -> int:
    """varno-exact: the optimum (or a bound) of an instance with its shared routes."""
    parser = argparse.ArgumentParser(
        prog="varno-exact", description="The proved optimum, or the best solution and a bound, of an instance."
    )
    parser.add_argument("-f", dest="instance", required=True, help="the instance file (CVRPLIB)")
    parser.add_argument("-F", dest="shared", required=True, help="the shared-route file")
    parser.add_argument("-V", dest="vehicles", type=int, default=None, help="the fleet (default: the instance's)")
    parser.add_argument("-L", dest="seconds", type=float, default=None, help="a time limit in seconds")
    parser.add_argument("-j", dest="threads", type=int, default=1, help="searches raced side by side (default 1)")
    parser.add_argument("-o", dest="output", default=None, help="write the best solution as a CVRPLIB .sol file")
    parser.add_argument(
        "-O", dest="proved", type=int, choices=(0, 1), default=0,
        help="1: write what was proved to NAME.opt beside the instance, where varno-kit report finds it",
    )
    options = parser.parse_args(argv)
    proved = os.path.splitext(options.instance)[0] + ".opt" if options.proved else None
    try:
        problem = Problem.read(options.instance, options.shared, options.vehicles)
        with _Outputs() as outputs:
            for path in (options.output, proved):
                if path is not None:
                    outputs.claim(path)
            result = exact(problem, time_limit=options.seconds, threads=options.threads)
            if options.output is not None and result.solution is not None:
                outputs.write(options.output, result.solution.to_sol())
            if proved is not None:
                outputs.write(proved, proved_text(problem, result, options.instance, options.shared))
    except OSError as error:
        print(f"varno-exact: {error.filename}: {error.strerror}", file=sys.stderr)
        return 1
    except (ImportError, InputError, ValueError) as error:
        print(f"varno-exact: {error}", file=sys.stderr)
        return 1
    cost = "none" if result.cost is None else str(result.cost)
    bound = "inf" if math.isinf(result.bound) else f"{result.bound:.6g}"
    gap = "" if result.gap is None else f" gap={100 * result.gap:.2f}%"
    print(
        f"{problem.name}: status={result.status} cost={cost} bound={bound}{gap} nodes={result.nodes} "
        f"cuts={result.cuts} seconds={result.seconds:.2f}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
