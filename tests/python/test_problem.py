"""Problems read with the program's readers, and the same problems made from Python values."""

import random

import pytest

import varno
from conftest import ROOT, files_of, instance, mask_times, module_runs, program_runs, run_program

SHORT = dict(iterations=4, stall_limit=1, seeds=[1, 6])


def test_read_gives_the_files_values():
    problem = varno.Problem.read(*instance("A-n32-k5"))
    assert (problem.name, problem.dimension, problem.capacity, problem.vehicles) == ("A-n32-k5", 32, 100, 5)
    assert problem.coordinates[:2] == [(82.0, 76.0), (96.0, 44.0)]
    assert len(problem.coordinates) == len(problem.demands) == 32
    assert problem.demands[:3] == [0, 19, 21]
    assert problem.shared_routes[2] == [27, 24]
    assert problem.shared_residuals == [2, 28, 56, 2, 2]
    assert problem.distance(0, 1) == problem.distance(1, 0) == 35  # sqrt(14^2 + 32^2) = 34.93
    assert problem.distance(5, 5) == 0
    assert problem.transfer_car_cost == 64
    assert repr(problem) == "Problem('A-n32-k5', dimension=32, vehicles=5, capacity=100)"
    with pytest.raises(IndexError):
        problem.distance(0, 32)
    with pytest.raises(IndexError):
        problem.distance(-1, 0)


def test_name_comes_from_the_name_line_and_vehicles_from_the_name_when_the_comment_has_none():
    problem = varno.Problem.read(*instance("X-n101-k25"))
    assert (problem.name, problem.vehicles, problem.dimension) == ("X-n101-k25", 25, 101)


@pytest.mark.parametrize("name", ["A-n32-k5", "X-n101-k25"])
@pytest.mark.parametrize("as_arrays", [False, True], ids=["lists", "numpy"])
def test_from_data_of_an_instances_values_solves_as_read(name, as_arrays):
    read = varno.Problem.read(*instance(name))
    values = [read.coordinates, read.demands, read.capacity, read.vehicles, read.shared_routes]
    if as_arrays:
        np = pytest.importorskip("numpy")
        values[0] = np.array(values[0])
        values[1] = np.array(values[1], dtype=np.int64)
        values[4] = [np.array(route) for route in values[4]]
    made = varno.Problem.from_data(name, *values)
    assert made.shared_residuals == read.shared_residuals
    n = read.dimension
    assert [made.distance(i, j) for i in range(n) for j in range(n)] == [
        read.distance(i, j) for i in range(n) for j in range(n)
    ]
    assert module_runs(varno.solve(made, 3, **SHORT)) == module_runs(varno.solve(read, 3, **SHORT))


def test_from_data_rounds_distances_as_the_reader():
    problem = varno.Problem.from_data("r", [(0, 0), (3, 4), (1.5, 2), (1, 1)], [0, 1, 1, 1], 10, 1, [[1, 2, 3]])
    assert [problem.distance(0, j) for j in range(4)] == [0, 5, 3, 1]  # 2.5 goes up
    assert problem.transfer_car_cost == 3  # half of 5, rounded up
    assert problem.shared_residuals == [7]


def test_values_written_to_files_and_read_back_solve_to_the_same_results(tmp_path):
    rng = random.Random(5)
    coordinates = [(round(rng.uniform(0, 100), 3), round(rng.uniform(0, 100), 3)) for _ in range(21)]
    demands = [0] + [rng.randint(1, 19) for _ in range(20)]
    routes = [list(range(1, 8)), list(range(8, 15)), list(range(15, 21))]
    made = varno.Problem.from_data("rand-n21-k4", coordinates, demands, 60, 4, routes)

    instance_path = tmp_path / "rand-n21-k4.vrp"
    lines = ["NAME : rand-n21-k4", "COMMENT : (random, No of trucks: 4, Optimal value: 0)", "TYPE : CVRP"]
    lines += ["DIMENSION : 21", "EDGE_WEIGHT_TYPE : EUC_2D", "CAPACITY : 60", "NODE_COORD_SECTION"]
    lines += [f"{k + 1} {x!r} {y!r}" for k, (x, y) in enumerate(coordinates)]
    lines += ["DEMAND_SECTION"] + [f"{k + 1} {d}" for k, d in enumerate(demands)] + ["EOF"]
    instance_path.write_text("\n".join(lines) + "\n")
    shared_path = tmp_path / "rand-n21-k4_Gurobi.txt"
    residuals = [60 - sum(demands[c] for c in route) for route in routes]
    route_lines = "".join(f"0 {' '.join(map(str, r))} 0\n" for r in routes)
    shared_path.write_text(f"{len(routes)}\n" + route_lines + "".join(f"{r}\n" for r in residuals))
    read = varno.Problem.read(instance_path, shared_path)

    assert made.coordinates == read.coordinates
    assert module_runs(varno.solve(made, 1, **SHORT)) == module_runs(varno.solve(read, 1, **SHORT))
    made_files, read_files = tmp_path / "made", tmp_path / "read"
    varno.solve(made, 1, output_dir=made_files, **SHORT)
    varno.solve(read, 1, output_dir=read_files, **SHORT)
    made_written, read_written = files_of(made_files), files_of(read_files)
    assert sorted(made_written) == sorted(read_written)
    for path, data in read_written.items():
        assert mask_times(made_written[path]) == mask_times(data), path


def test_given_residuals_replace_the_derived_ones():
    coordinates = [(0, 0), (3, 4), (-3, 4), (-3, -4), (3, -4)]
    problem = varno.Problem.from_data("tiny", coordinates, [0, 4, 5, 3, 6], 10, 2, [[1, 2], [3, 4]], residuals=[1, 1])
    fixtures = ROOT / "tests" / "fixtures" / "instances"
    read = varno.Problem.read(fixtures / "tiny.vrp", fixtures / "tiny_Gurobi.txt")
    assert problem.shared_residuals == read.shared_residuals == [1, 1]
    assert module_runs(varno.solve(problem, 2, **SHORT)) == module_runs(varno.solve(read, 2, **SHORT))


def test_vehicles_sets_the_fleet_of_every_solution():
    """The X set's k is its least fleet; vehicles takes its place (the program's -V)."""
    problem = varno.Problem.read(*instance("X-n101-k25"), vehicles=26)
    assert problem.vehicles == 26
    assert repr(problem) == "Problem('X-n101-k25', dimension=101, vehicles=26, capacity=206)"
    assert varno.Problem.read(*instance("X-n101-k25"), vehicles=None).vehicles == 25
    # Fewer vehicles than shared routes: the shared routes are a reference set, not a fleet.
    assert len(varno.Problem.read(*instance("A-n32-k5"), vehicles=2).shared_routes) == 5
    result = varno.solve(problem, 1, seeds=[1, 2], max_generations=10)
    assert all(len(run.routes) == 26 and run.feasible for run in result.runs)


@pytest.mark.parametrize("vehicles", [0, -3])
def test_a_fleet_below_one_is_refused_with_the_programs_message(vehicles):
    with pytest.raises(varno.InputError, match=r"^\[ERROR\]: Bad number of vehicles\.$"):
        varno.Problem.read(*instance("A-n32-k5"), vehicles=vehicles)


def test_without_shared_routes_no_customer_is_a_transfer_customer(tmp_path):
    """The plain CVRP, solved as the program solves the instance with a shared-route file of no
    route, and its files named after the instance file."""
    instance_path, _ = instance("A-n32-k5")
    problem = varno.Problem.read(instance_path)
    assert (problem.shared_routes, problem.shared_residuals, problem.transfer_car_cost) == ([], [], 0)
    assert varno.Problem.read(instance_path, None).shared_routes == []
    options = dict(iterations=10, stall_limit=2)
    result = varno.solve(problem, 1, output_dir=tmp_path / "module", **options)
    assert all(run.transfer_customers == [] and run.transfer_cars == 0 for run in result.runs)

    none = tmp_path / "none" / "A-n32-k5_Gurobi.txt"
    none.parent.mkdir()
    none.write_text("0\n")
    program_folder = tmp_path / "program"
    program_folder.mkdir()
    code, console = run_program(["-c", "1", "-f", instance_path, "-F", str(none), "-K", "0", "-I", "10", "-U", "2"],
                                program_folder)
    assert code == 0, console
    assert module_runs(result) == program_runs(program_folder, "A-n32-k5")
    assert sorted(files_of(tmp_path / "module")) == sorted(files_of(program_folder))


def test_max_seconds_takes_fractions_of_a_second():
    problem = varno.Problem.read(*instance("A-n32-k5"))
    result = varno.solve(problem, 1, seeds=[1], stall_limit=1000000, max_seconds=0.5)
    assert result.runs[0].seconds >= 0.5
    for bad in (-0.5, float("nan"), float("inf")):
        with pytest.raises(varno.InputError, match=r"^\[ERROR\]: Bad time budget\.$"):
            varno.solve(problem, 1, seeds=[1], max_seconds=bad)


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda d: varno.Problem.from_data("a\nb", [(0, 0), (1, 1)], [0, 1], 10, 1, []), "the problem's name"),
        (lambda d: varno.Problem.read(d / "x\ny.vrp"), "the instance file's name"),
        (lambda d: varno.Problem.read(d / "x.vrp", d / "s\rt_Gurobi.txt"), "the shared-route file's name"),
    ],
    ids=["from_data", "instance", "shared"],
)
def test_a_name_with_a_line_end_is_refused_as_the_program_refuses_it(tmp_path, make, message):
    """The names label the run files and their lines: one with a line end would split the summary
    line that scripts read, so it is refused before anything is solved."""
    instance_path, shared_path = instance("P-n16-k8")
    for name in ("x\ny.vrp", "x.vrp"):
        (tmp_path / name).write_bytes(open(instance_path, "rb").read())
    (tmp_path / "s\rt_Gurobi.txt").write_bytes(open(shared_path, "rb").read())
    with pytest.raises(varno.InputError, match=rf"^\[ERROR\]: Bad file name: {message} holds a line end\.$"):
        make(tmp_path)
