"""evaluate prices solutions with the program's own objective."""

import pickle
import re

import pytest

import varno
from conftest import DATA, instance

BUNDLED = sorted(path.stem for path in DATA.glob("*.sol"))


def published(name):
    """The routes and the cost of the published best solution of a bundled instance."""
    text = (DATA / f"{name}.sol").read_text()
    routes = [[int(c) for c in line.split()] for line in re.findall(r"^Route #[0-9]+:(.*)$", text, re.M)]
    return routes, int(re.search(r"^Cost:? ([0-9]+)", text, re.M).group(1))


@pytest.mark.parametrize("name", BUNDLED)
def test_published_solutions_cost_what_they_state(name):
    problem = varno.Problem.read(*instance(name))
    routes, cost = published(name)
    if len(routes) > problem.vehicles:
        # X-n101-k25's best known solution needs 26 vehicles, one more than its name gives the
        # solver: refused as it is, priced on the same values with the vehicles it uses.
        with pytest.raises(varno.InputError, match=f"{len(routes)} routes, but the instance has {problem.vehicles}"):
            varno.evaluate(problem, routes)
        values = (problem.coordinates, problem.demands, problem.capacity, len(routes), problem.shared_routes)
        problem = varno.Problem.from_data(name, *values)
    evaluation = varno.evaluate(problem, routes)
    assert (evaluation.cost, evaluation.feasible, evaluation.transfer_cars) == (cost, True, 0)
    loads = [sum(problem.demands[c] for c in route) for route in routes]
    assert evaluation.route_loads == loads + [0] * (problem.vehicles - len(routes))


def test_a_runs_best_costs_what_the_run_says_in_either_form():
    problem = varno.Problem.read(*instance("A-n32-k5"))
    result = varno.solve(problem, 1, iterations=10, stall_limit=2, seeds=[1, 2, 3])
    for run in result.runs:
        assert run.transfer_customers, "the sample's best runs use transfer customers"
        stored = varno.evaluate(problem, run.routes, run.transfer_customers)
        paths = [[c for c in route if c not in run.transfer_customers] for route in run.routes]
        apart = varno.evaluate(problem, paths, run.transfer_customers)
        for evaluation in (stored, apart):
            assert (evaluation.cost, evaluation.feasible, evaluation.transfer_cars) == (
                run.cost,
                run.feasible,
                run.transfer_cars,
            )
        assert stored.route_loads == apart.route_loads
        assert stored.route_loads == [sum(problem.demands[c] for c in path) for path in paths]


def test_an_overloaded_solution_pays_the_penalty():
    problem = varno.Problem.from_data("line", [(0, 0), (3, 4), (6, 8)], [0, 6, 6], 10, 1, [[1, 2]])
    evaluation = varno.evaluate(problem, [[1, 2]])
    assert (evaluation.cost, evaluation.feasible, evaluation.route_loads) == (20 + 100, False, [12])
    transferred = varno.evaluate(problem, [[1, 2]], [2])
    # The far customer by transfer car (half of 10): 5 + 5 back and forth to 1, no overload.
    assert (transferred.cost, transferred.feasible, transferred.transfer_cars) == (10 + 5, True, 1)


BAD_SOLUTIONS = [
    ("twice", [[1, 2], [2, 3, 4]], [], "solution: customer 2 is served 2 times"),
    ("unknown", [[1, 2, 3, 4, 5]], [], "solution: customer 5 is outside 1..4"),
    ("depot", [[0, 1, 2, 3, 4, 0]], [], "solution: customer 0 is outside 1..4"),
    ("missing", [[1, 2, 3]], [], "solution: customer 4 is not served"),
    ("missing_more", [[1]], [], "solution: customer 2 is not served (and 2 more)"),
    ("too_many_routes", [[1], [2], [3, 4]], [], "solution: 3 routes, but the instance has 2 vehicles"),
    ("transfer_twice", [[1, 2], [3, 4]], [4, 4], "solution: customer 4 is listed 2 times as a transfer customer"),
    ("transfer_off_shared", [[1, 2], [3, 4]], [3], "solution: transfer customer 3 is on no shared route"),
]


@pytest.mark.parametrize("routes,transfer,message", [c[1:] for c in BAD_SOLUTIONS], ids=[c[0] for c in BAD_SOLUTIONS])
def test_solutions_that_are_refused(routes, transfer, message):
    coordinates = [(0, 0), (3, 4), (-3, 4), (-3, -4), (3, -4)]
    problem = varno.Problem.from_data("tiny", coordinates, [0, 4, 5, 3, 6], 10, 2, [[1, 2, 4]])
    with pytest.raises(varno.InputError) as raised:
        varno.evaluate(problem, routes, transfer)
    assert str(raised.value) == message


# Two customers of 6 on one shared route; what its residual leaves after the transfers.
RESIDUAL_CASES = [
    ("both through a residual of 2", 2, [1, 2], [12], [-10], False),
    ("one through a residual of 6", 6, [2], [6], [0], True),
    ("none", 2, [], [0], [2], True),
]


@pytest.mark.parametrize("case, residual, transferred, moved, left, within", RESIDUAL_CASES)
def test_the_shared_residuals_are_checked_apart_from_the_cost(case, residual, transferred, moved, left, within):
    problem = varno.Problem.from_data("line", [(0, 0), (3, 4), (6, 8)], [0, 6, 6], 10, 1, [[1, 2]], residuals=[residual])
    evaluation = varno.evaluate(problem, [[1, 2]], transferred)
    assert (evaluation.shared_transferred, evaluation.shared_left, evaluation.within_residuals) == (moved, left, within)
    # The objective does not look at them: a breach is priced, and feasible, as before.
    same = varno.Problem.from_data("line", [(0, 0), (3, 4), (6, 8)], [0, 6, 6], 10, 1, [[1, 2]], residuals=[12])
    priced = varno.evaluate(same, [[1, 2]], transferred)
    assert (evaluation.cost, evaluation.feasible) == (priced.cost, priced.feasible)
    back = pickle.loads(pickle.dumps(evaluation))
    assert (back.shared_transferred, back.shared_left, back.within_residuals) == (moved, left, within)


def test_a_problem_at_the_bound_of_its_sums_prices_exactly():
    # Twice 199999960 out and back, plus a car at half of it for every capacity's worth and the
    # penalty of 100: exactly the largest sum a problem may allow.
    problem = varno.Problem.from_data("bound", [(0, 0), (199999960, 0)], [0, 5], 5, 1, [])
    evaluation = varno.evaluate(problem, [[1]])
    assert (evaluation.cost, evaluation.feasible, evaluation.route_loads) == (399999920, True, [5])
    # A customer named twice is still priced, in ints, before it is refused; three times is
    # refused before any price.
    with pytest.raises(varno.InputError, match="customer 1 is served 2 times"):
        varno.evaluate(problem, [[1, 1]])
    with pytest.raises(varno.InputError, match="names 3 customers, more than twice the instance's 1"):
        varno.evaluate(problem, [[1, 1, 1]])
