"""varno.exact against truth: the proved optima, a brute force on tiny instances, hand-made instances
where the residual and the car rules decide, and the bound below what the heuristic finds."""

import hashlib
import importlib.util
import itertools
import os
import random
import shutil
import subprocess
import sys

import pytest

import varno
from conftest import VARNO_KIT, instance

needs_scip = pytest.mark.skipif(
    importlib.util.find_spec("pyscipopt") is None, reason="PySCIPOpt is not installed (pip install varno[exact])"
)


def shared_of(problem):
    owner = {}
    for s, route in enumerate(problem.shared_routes):
        for c in route:
            owner[c] = s
    return owner


def transferred_within_residuals(problem, transfer_customers):
    owner = shared_of(problem)
    moved = [0] * len(problem.shared_residuals)
    for c in transfer_customers:
        moved[owner[c]] += problem.demands[c]
    return all(m <= r for m, r in zip(moved, problem.shared_residuals))


def brute_force(problem, residuals=True):
    """The optimum by enumeration: every transfer set, every split of the rest into at most
    vehicles routes within the capacity, every order of each route. None when there is no solution."""
    n, Q, K = problem.dimension, problem.capacity, problem.vehicles
    q, d = problem.demands, problem.distance
    owner = shared_of(problem)
    customers = list(range(1, n))
    movable = [c for c in customers if c in owner]
    tour = {}

    def tour_cost(block):
        key = frozenset(block)
        if key not in tour:
            tour[key] = min(
                d(0, p[0]) + sum(d(a, b) for a, b in zip(p, p[1:])) + d(p[-1], 0) for p in itertools.permutations(block)
            )
        return tour[key]

    def splits(rest, blocks):
        if not rest:
            yield blocks
            return
        c, rest = rest[0], rest[1:]
        for b in range(len(blocks)):
            if sum(q[x] for x in blocks[b]) + q[c] <= Q:
                yield from splits(rest, blocks[:b] + [blocks[b] + [c]] + blocks[b + 1 :])
        if len(blocks) < K and q[c] <= Q:
            yield from splits(rest, blocks + [[c]])

    best = None
    for size in range(len(movable) + 1):
        for moved in itertools.combinations(movable, size):
            if residuals and not transferred_within_residuals(problem, moved):
                continue
            cars = -(-sum(q[c] for c in moved) // Q) * problem.transfer_car_cost
            routed = [c for c in customers if c not in moved]
            for blocks in splits(routed, []):
                cost = cars + sum(tour_cost(b) for b in blocks)
                if best is None or cost < best:
                    best = cost
    return best


def random_problem(seed):
    rng = random.Random(seed)
    customers = rng.randint(3, 5)
    capacity = rng.randint(8, 20)
    coordinates = [(rng.randint(0, 60), rng.randint(0, 60)) for _ in range(customers + 1)]
    demands = [0] + [rng.randint(1, capacity) for _ in range(customers)]
    # Some customers on no shared route; residuals from none to more than a car holds.
    order = list(range(1, customers + 1))
    rng.shuffle(order)
    kept = order[: rng.randint(1, customers)]
    routes = [[] for _ in range(rng.randint(1, 3))]
    for c in kept:
        rng.choice(routes).append(c)
    routes = [r for r in routes if r]
    residuals = [rng.randint(0, capacity + 8) for _ in routes]
    return varno.Problem.from_data(
        f"tiny{seed}", coordinates, demands, capacity, rng.randint(1, 3), routes, residuals=residuals
    )


def check_whole(problem, result):
    """The solution is one of the problem: it prices to its cost and keeps every residual."""
    solution = result.solution
    priced = varno.evaluate(problem, solution.routes, solution.transfer_customers)
    assert priced.cost == solution.cost and priced.feasible
    assert priced.transfer_cars == solution.transfer_cars and priced.within_residuals
    assert transferred_within_residuals(problem, solution.transfer_customers)
    assert len(solution.routes) <= problem.vehicles
    assert result.bound <= solution.cost + 1e-6


@needs_scip
@pytest.mark.parametrize("name, optimum", [("P-n16-k8", 450), ("A-n32-k5", 757)])
def test_the_proved_optima(name, optimum):
    problem = varno.Problem.read(*instance(name))
    result = varno.exact(problem)
    assert (result.status, result.cost, result.bound) == ("optimal", optimum, optimum)
    check_whole(problem, result)


@needs_scip
def test_the_model_agrees_with_a_brute_force_on_tiny_instances():
    statuses = set()
    for seed in range(24):
        problem = random_problem(seed)
        truth = brute_force(problem)
        result = varno.exact(problem)
        statuses.add(result.status)
        if truth is None:
            assert result.status == "infeasible", seed
            assert result.solution is None
        else:
            assert (result.status, result.cost) == ("optimal", truth), seed
            check_whole(problem, result)
    # The draws reach both ends.
    assert statuses == {"optimal", "infeasible"}


# Hand-made instances where one rule decides the optimum: far customers A (100, 0) and B (0, 100)
# of capacity 10, C one unit from the depot.
RULES = [
    # The residual of 5 takes A or B, not both: one transferred, the other served alone.
    pytest.param([(0, 0), (100, 0), (0, 100)], [0, 5, 5], [[1, 2]], [5], lambda car: car + 200, [1], id="residual"),
    # A and B need two cars for their 12; the second car's room takes C too, for nothing.
    pytest.param(
        [(0, 0), (100, 0), (0, 100), (1, 0)], [0, 6, 6, 4], [[1, 2, 3]], [20], lambda car: 2 * car, [1, 2, 3],
        id="cars",
    ),
]


@needs_scip
@pytest.mark.parametrize("coordinates, demands, routes, residuals, expected, moved", RULES)
def test_the_residual_and_car_rules_where_they_bind(coordinates, demands, routes, residuals, expected, moved):
    problem = varno.Problem.from_data("rule", coordinates, demands, 10, 2, routes, residuals=residuals)
    result = varno.exact(problem)
    assert result.status == "optimal"
    assert result.cost == expected(problem.transfer_car_cost) == brute_force(problem)
    assert result.solution.transfer_customers == moved
    check_whole(problem, result)
    if len(routes[0]) == 2:
        # Without the residual rule, transferring both would be cheaper.
        assert brute_force(problem, residuals=False) < result.cost


@needs_scip
def test_the_bound_is_never_above_what_varno_finds_and_a_start_is_taken():
    problem = varno.Problem.read(*instance("F-n72-k4"))
    run = varno.solve(problem, 2, seeds=[1], iterations=5, stall_limit=2).best
    result = varno.exact(problem, time_limit=3, start=run)
    assert result.status in ("optimal", "time limit")
    assert result.bound <= run.cost
    # The start is a solution of the model, so the best is never worse.
    assert result.cost <= run.cost
    check_whole(problem, result)


@needs_scip
def test_the_callback_sees_the_search_and_stops_it():
    problem = varno.Problem.read(*instance("A-n32-k5"))
    seen = []

    def stop_at_first_solution(status):
        seen.append(status)
        return status.best_cost is not None

    result = varno.exact(problem, callback=stop_at_first_solution)
    assert result.status == "interrupted"
    assert seen[-1].best_cost == result.cost and seen[-1].bound <= result.cost
    assert all(s.best_cost is None for s in seen[:-1])


@needs_scip
def test_raced_searches_prove_the_same_optimum():
    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = varno.exact(problem, threads=2)
    assert (result.status, result.cost, result.threads) == ("optimal", 450, 2)
    check_whole(problem, result)


@needs_scip
def test_a_raced_search_killed_outright_leaves_the_proof_of_another():
    """As the system's out-of-memory killer would: the first search is killed as soon as it
    exists, long before it could have found anything; the other one's proof is the answer."""
    import multiprocessing
    import signal
    import threading
    import time

    problem = varno.Problem.read(*instance("P-n16-k8"))
    outcome = {}

    def race():
        try:
            outcome["result"] = varno.exact(problem, threads=2)
        except BaseException as error:  # told by the assertion below
            outcome["error"] = error

    racing = threading.Thread(target=race)
    racing.start()
    killed = None
    while killed is None and racing.is_alive():
        searches = multiprocessing.active_children()
        if searches:
            killed = searches[0]
            os.kill(killed.pid, signal.SIGKILL)
        else:
            time.sleep(0.001)
    racing.join()
    assert killed is not None
    assert "error" not in outcome, outcome.get("error")
    assert (outcome["result"].status, outcome["result"].cost) == ("optimal", 450)


def sha256_of(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def test_the_proved_text_says_what_it_was_proved_of():
    from varno.exact import ExactResult, proved_text

    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = ExactResult(None, 440.5, "time limit", 3, 0, 1.0)
    head = "NAME : P-n16-k8\nSTATUS : time limit\nBOUND : 440.5\nVEHICLES : 8\n"
    vrp, shared = (str(path) for path in instance("P-n16-k8"))
    # A problem made from values has no files: the fleet alone says what it was.
    assert proved_text(problem, result) == head
    assert proved_text(problem, result, vrp, shared) == (
        head + f"INSTANCE_SHA256 : {sha256_of(vrp)}\nSHARED_SHA256 : {sha256_of(shared)}\n"
    )
    assert proved_text(problem, result, vrp).endswith("SHARED_SHA256 : none\n")


# What the console script varno-exact runs.
PROGRAM = [sys.executable, "-c", "import sys; from varno.exact import main; sys.exit(main())"]


@needs_scip
def test_the_program_writes_a_solution_the_kit_checks(tmp_path):
    vrp, shared = (shutil.copy(path, tmp_path) for path in instance("P-n16-k8"))
    sol = tmp_path / "out.sol"
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run(
        [*PROGRAM, "-f", vrp, "-F", shared, "-o", str(sol), "-O", "1"],
        capture_output=True, text=True, env=environment, check=False,
    )
    assert done.returncode == 0, done.stderr
    # What it proved, beside the instance, where varno-kit report finds it.
    # With what it was proved of, so that the report uses it for that problem alone.
    assert (tmp_path / "P-n16-k8.opt").read_text() == (
        "NAME : P-n16-k8\nSTATUS : optimal\nCOST : 450\nBOUND : 450\nVEHICLES : 8\n"
        f"INSTANCE_SHA256 : {sha256_of(vrp)}\nSHARED_SHA256 : {sha256_of(shared)}\n"
    )
    assert "status=optimal cost=450 bound=450" in done.stdout
    checked = subprocess.run([str(VARNO_KIT), "check", vrp, shared, str(sol)], capture_output=True, text=True)
    assert checked.returncode == 0, checked.stdout + checked.stderr
    assert "450" in checked.stdout
    # The file is never written over.
    again = subprocess.run(
        [*PROGRAM, "-f", vrp, "-F", shared, "-o", str(sol)],
        capture_output=True, text=True, env=environment, check=False,
    )
    assert (again.returncode, again.stderr) == (1, f"varno-exact: {sol}: File exists\n")


def test_the_program_refuses_an_output_it_cannot_create_before_searching(tmp_path):
    # NAME.opt there already: refused before any search, and the .sol it would have written is not left.
    vrp, shared = (shutil.copy(path, tmp_path) for path in instance("P-n16-k8"))
    (tmp_path / "P-n16-k8.opt").write_text("kept\n")
    sol = tmp_path / "out.sol"
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run(
        [*PROGRAM, "-f", vrp, "-F", shared, "-o", str(sol), "-O", "1"],
        capture_output=True, text=True, env=environment, check=False,
    )
    assert (done.returncode, done.stderr) == (1, f"varno-exact: {tmp_path / 'P-n16-k8.opt'}: File exists\n")
    assert not sol.exists()
    assert (tmp_path / "P-n16-k8.opt").read_text() == "kept\n"


def test_without_pyscipopt_the_error_names_the_extra(monkeypatch):
    monkeypatch.setitem(sys.modules, "pyscipopt", None)
    problem = varno.Problem.read(*instance("P-n16-k8"))
    with pytest.raises(ImportError, match=r'pip install "varno\[exact\]"'):
        varno.exact(problem)


def test_importing_varno_leaves_pyscipopt_alone():
    code = "import sys, varno; print('pyscipopt' in sys.modules)"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)), check=True)
    assert done.stdout.strip() == "False"


def cp_sat_optimum(problem):
    """The optimum by a second, independent model: CP-SAT's routes over the nodes, a transfer
    customer as a node left out of every route, loads along the arcs. None when infeasible."""
    from ortools.sat.python import cp_model

    n, Q = problem.dimension, problem.capacity
    q, d = problem.demands, problem.distance
    owner = shared_of(problem)
    model = cp_model.CpModel()
    arc = {(i, j): model.NewBoolVar(f"a{i}_{j}") for i in range(n) for j in range(n) if i != j}
    arcs = [(i, j, v) for (i, j), v in arc.items()]
    moved = {}
    for c in range(1, n):
        if c in owner:
            moved[c] = model.NewBoolVar(f"t{c}")
            arcs.append((c, c, moved[c]))
    model.AddMultipleCircuit(arcs)
    model.Add(sum(arc[0, j] for j in range(1, n)) <= problem.vehicles)
    load = [model.NewIntVar(0, Q, f"l{c}") for c in range(n)]
    for c in range(1, n):
        visited = moved[c].Not() if c in moved else None
        if visited is None:
            model.Add(load[c] >= q[c])
        else:
            model.Add(load[c] >= q[c]).OnlyEnforceIf(visited)
        for i in range(1, n):
            if i != c:
                model.Add(load[c] >= load[i] + q[c]).OnlyEnforceIf(arc[i, c])
    for s, residual in enumerate(problem.shared_residuals):
        model.Add(sum(q[c] * t for c, t in moved.items() if owner[c] == s) <= residual)
    cars = model.NewIntVar(0, n, "cars")
    model.Add(Q * cars >= sum(q[c] * t for c, t in moved.items()))
    model.Minimize(sum(d(i, j) * v for (i, j), v in arc.items()) + problem.transfer_car_cost * cars)
    solver = cp_model.CpSolver()
    solver.parameters.num_workers = 1
    status = solver.Solve(model)
    assert status in (cp_model.OPTIMAL, cp_model.INFEASIBLE)
    return round(solver.ObjectiveValue()) if status == cp_model.OPTIMAL else None


def middling_problem(seed):
    """8 to 10 nodes, every customer on a shared route, residuals that take a few of them."""
    rng = random.Random(1000 + seed)
    customers = rng.randint(7, 9)
    capacity = rng.randint(15, 30)
    coordinates = [(rng.randint(0, 100), rng.randint(0, 100)) for _ in range(customers + 1)]
    demands = [0] + [rng.randint(1, capacity // 2) for _ in range(customers)]
    order = list(range(1, customers + 1))
    rng.shuffle(order)
    cut = rng.randint(1, customers - 1)
    routes = [sorted(order[:cut]), sorted(order[cut:])]
    residuals = [rng.randint(0, capacity) for _ in routes]
    fleet = rng.randint(2, 4)
    return varno.Problem.from_data(f"mid{seed}", coordinates, demands, capacity, fleet, routes, residuals=residuals)


@needs_scip
@pytest.mark.skipif(importlib.util.find_spec("ortools") is None, reason="OR-Tools (CP-SAT) is not installed")
def test_the_model_agrees_with_a_second_model_on_small_instances():
    transfers = 0
    for seed in range(6):
        problem = middling_problem(seed)
        truth = cp_sat_optimum(problem)
        result = varno.exact(problem)
        if truth is None:
            assert result.status == "infeasible", seed
        else:
            assert (result.status, result.cost) == ("optimal", truth), seed
            check_whole(problem, result)
            transfers += len(result.solution.transfer_customers)
    # The optima use transfers, so the two models are compared where they differ most.
    assert transfers > 0
