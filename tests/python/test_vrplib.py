"""Problems from a distance matrix (from_data's distances) and from what vrplib reads
(Problem.from_vrplib); the tests that read files with vrplib skip without it."""

import pickle

import pytest

import varno
from conftest import instance


@pytest.fixture(scope="module")
def problem():
    return varno.Problem.read(*instance("A-n32-k5"))


def matrix_of(problem):
    return [[problem.distance(i, j) for j in range(problem.dimension)] for i in range(problem.dimension)]


def costs(problem):
    return [run.cost for run in varno.solve(problem, 1, seeds=[1, 2], iterations=4, stall_limit=1)]


def with_distances(problem, distances, name="matrix"):
    return varno.Problem.from_data(
        name,
        problem.coordinates,
        problem.demands,
        problem.capacity,
        problem.vehicles,
        problem.shared_routes,
        distances=distances,
    )


def test_given_distances_price_the_routes_and_the_transfer_car(problem):
    # The coordinates' own distances, as floats (as numpy gives a matrix): the same runs.
    same = with_distances(problem, [[float(d) for d in row] for row in matrix_of(problem)])
    assert costs(same) == costs(problem)
    # Three times as far, but the coordinates as they were: what is priced is the matrix.
    tripled = with_distances(problem, [[3 * d for d in row] for row in matrix_of(problem)])
    assert tripled.distance(1, 2) == 3 * problem.distance(1, 2)
    longest = max(max(row) for row in matrix_of(problem))
    assert tripled.transfer_car_cost == (3 * longest + 1) // 2
    result = varno.solve(tripled, 1, seeds=[1], iterations=4, stall_limit=1)
    assert varno.evaluate(tripled, result[0].routes, result[0].transfer_customers).cost == result[0].cost
    assert sum(result[0].route_distances) + result[0].transfer_cars * tripled.transfer_car_cost == result[0].cost
    # A pickle keeps the matrix, not the coordinates' distances.
    again = pickle.loads(pickle.dumps(tripled))
    assert matrix_of(again) == matrix_of(tripled) and again.transfer_car_cost == tripled.transfer_car_cost


def changed(matrix, i, j, value):
    rows = [list(row) for row in matrix]
    rows[i][j] = value
    return rows


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda m: m[:-1], r"31 rows for 32 nodes"),
        (lambda m: m[:4] + [m[4][:-1]] + m[5:], r"row 4 has 31 entries for 32 nodes"),
        (lambda m: changed(changed(m, 2, 5, -1), 5, 2, -1), r"distances\[2\]\[5\] is not a whole number"),
        (lambda m: changed(changed(m, 2, 5, 1.5), 5, 2, 1.5), r"distances\[2\]\[5\] is not a whole number"),
        (lambda m: changed(changed(m, 2, 5, 2**31), 5, 2, 2**31), r"distances\[2\]\[5\] is not a whole number"),
        (lambda m: changed(m, 3, 3, 1), r"distances\[3\]\[3\] is not 0"),
        (lambda m: changed(m, 7, 1, m[7][1] + 1), r"distances\[7\]\[1\] differs from distances\[1\]\[7\]"),
        # Each entry an int, but a route's cost could leave one: refused as the reader refuses such
        # coordinates.
        (lambda m: [[0 if i == j else 2**31 - 1 for j in range(len(m))] for i in range(len(m))],
         r"^\[ERROR\]: Bad instance\.$"),
    ],
    ids=["rows", "row", "negative", "fraction", "beyond_int", "diagonal", "asymmetric", "sums_beyond_int"],
)
def test_a_matrix_the_model_cannot_take_is_refused_naming_the_entry(problem, make, message):
    with pytest.raises(varno.InputError, match=message):
        with_distances(problem, make(matrix_of(problem)))


# A small instance as vrplib writes one, its keys in another order than the program's reader takes
# and a key that reader does not know; and the same with its distances stated.
EUC_2D = """NAME : T-n5-k9
TYPE : CVRP
COMMENT : made by hand
VEHICLES : 2
CAPACITY : 10
EDGE_WEIGHT_TYPE : EUC_2D
DIMENSION : 5
NODE_COORD_SECTION
1 0 0
2 3 4
3 -3 4
4 6 8
5 0 -5.5
DEMAND_SECTION
1 0
2 4
3 5
4 3
5 6
DEPOT_SECTION
1
-1
EOF
"""

EXPLICIT = """NAME : E-n4-k2
TYPE : CVRP
DIMENSION : 4
CAPACITY : 10
EDGE_WEIGHT_TYPE : EXPLICIT
EDGE_WEIGHT_FORMAT : FULL_MATRIX
EDGE_WEIGHT_SECTION
0 7 9 20
7 0 4 15
9 4 0 12
20 15 12 0
DEMAND_SECTION
1 0
2 6
3 6
4 5
DEPOT_SECTION
1
-1
EOF
"""


@pytest.fixture
def vrplib():
    return pytest.importorskip("vrplib", reason="vrplib is not installed (pip install vrplib)")


def test_a_bundled_instance_through_vrplib_is_the_instance_the_program_reads(vrplib, problem):
    vrp, shared = instance("A-n32-k5")
    read = vrplib.read_instance(vrp)
    made = varno.Problem.from_vrplib(read, shared)
    assert matrix_of(made) == matrix_of(problem)
    assert (made.vehicles, made.transfer_car_cost, made.shared_residuals) == (5, 64, problem.shared_residuals)
    assert costs(made) == costs(problem)
    # Shared routes as a solution's routes, as vrplib reads them: their residuals the capacity less
    # their demand, as the bundled files have them.
    routes = varno.Problem.from_vrplib(read, problem.shared_routes)
    assert routes.shared_residuals == problem.shared_residuals and costs(routes) == costs(problem)


def test_keys_in_any_order_a_fleet_key_and_stated_distances(vrplib, tmp_path):
    (tmp_path / "t.vrp").write_text(EUC_2D)
    made = varno.Problem.from_vrplib(vrplib.read_instance(str(tmp_path / "t.vrp")))
    # The fleet of VEHICLES before the name's k; EUC_2D distances rounded as the reader rounds.
    assert (made.name, made.vehicles, made.capacity, made.dimension) == ("T-n5-k9", 2, 10, 5)
    assert [made.distance(0, c) for c in range(1, 5)] == [5, 5, 10, 6]
    assert varno.Problem.from_vrplib(vrplib.read_instance(str(tmp_path / "t.vrp")), vehicles=3).vehicles == 3

    (tmp_path / "e.vrp").write_text(EXPLICIT)
    stated = varno.Problem.from_vrplib(vrplib.read_instance(str(tmp_path / "e.vrp")), [[1, 2], [3]])
    assert [[stated.distance(i, j) for j in range(4)] for i in range(4)] == [
        [0, 7, 9, 20],
        [7, 0, 4, 15],
        [9, 4, 0, 12],
        [20, 15, 12, 0],
    ]
    assert (stated.vehicles, stated.transfer_car_cost, stated.shared_residuals) == (2, 10, [-2, 5])
    assert stated.coordinates == [(0.0, 0.0)] * 4
    best = varno.solve(stated, 1, seeds=[1], iterations=4, stall_limit=1).best
    assert varno.evaluate(stated, best.paths, best.transfer_customers).cost == best.cost


@pytest.mark.parametrize(
    "change, message",
    [
        (dict(type="TSP"), "of type TSP, not CVRP"),
        (dict(edge_weight_type="GEO"), "EDGE_WEIGHT_TYPE is GEO"),
        (dict(depot=[2]), "depot must be node 1"),
        (dict(name="T", comment=""), "gives no fleet"),
    ],
    ids=["type", "weights", "depot", "fleet"],
)
def test_what_the_model_cannot_take_is_refused_with_a_reason(tmp_path, change, message, vrplib):
    (tmp_path / "t.vrp").write_text(EUC_2D)
    read = vrplib.read_instance(str(tmp_path / "t.vrp"))
    read.pop("vehicles")
    read.update(change)
    with pytest.raises(varno.InputError, match=message):
        varno.Problem.from_vrplib(read)
