"""A run's best as the field models a solution: the vehicles' paths, each route's distance and load,
the transfer customers with their shared routes; its solution block; and the two forms evaluate
takes of it."""

import os
import pickle

import pytest

import varno
from conftest import instance


@pytest.fixture(scope="module")
def problem():
    return varno.Problem.read(*instance("A-n32-k5"))


@pytest.fixture(scope="module")
def result(problem):
    # Seed 1: four transfer customers, one of them alone in its route.
    return varno.solve(problem, 1, seeds=[1, 2, 3], iterations=6, stall_limit=1)


def path_length(problem, path):
    nodes = [0, *path, 0]
    return sum(problem.distance(a, b) for a, b in zip(nodes, nodes[1:]))


def test_paths_leave_out_the_transfer_customers_and_the_routes_left_with_no_path(problem, result):
    for run in result:
        transfer = set(run.transfer_customers)
        stored = [[c for c in route if c not in transfer] for route in run.routes]
        assert run.paths == [path for path in stored if path]
        assert run.route_distances == [path_length(problem, path) for path in run.paths]
        assert run.route_loads == [sum(problem.demands[c] for c in path) for path in run.paths]
        assert sum(run.route_distances) + run.transfer_cars * problem.transfer_car_cost == run.cost
        assert sorted(run.transfer_shared_routes) == run.transfer_customers
        for c, k in run.transfer_shared_routes.items():
            assert c in problem.shared_routes[k]
    assert len(result[0].paths) < len([route for route in result[0].routes if route])
    assert result.cost == min(run.cost for run in result) == result.best.cost


def test_both_forms_of_a_run_price_what_the_run_cost(problem, result):
    for run in result:
        as_stored = varno.evaluate(problem, run.routes, run.transfer_customers)
        as_paths = varno.evaluate(problem, run.paths, run.transfer_customers)
        as_mapped = varno.evaluate(problem, run.paths, run.transfer_shared_routes)
        for e in (as_stored, as_paths, as_mapped):
            assert (e.cost, e.feasible, e.transfer_cars) == (run.cost, run.feasible, run.transfer_cars)
        # One entry per vehicle, as route_loads: the stored routes' order, the empty paths as 0.
        travelled = [k for k, load in enumerate(as_stored.route_loads) if as_stored.route_distances[k] > 0]
        assert [as_stored.route_distances[k] for k in travelled] == run.route_distances
        assert len(as_stored.route_distances) == problem.vehicles
        assert pickle.loads(pickle.dumps(as_paths)).route_distances == as_paths.route_distances
    # The stored routes without the transfer list put the transfer customers back on the paths.
    run = result[0]
    assert varno.evaluate(problem, run.routes).cost != run.cost


def test_a_transfer_customer_mapped_to_another_shared_route_is_refused(problem, result):
    run = result[0]
    c, k = next(iter(run.transfer_shared_routes.items()))
    wrong = {**run.transfer_shared_routes, c: (k + 1) % len(problem.shared_routes)}
    with pytest.raises(varno.InputError, match=f"transfer customer {c} is on shared route {k}, not"):
        varno.evaluate(problem, run.paths, wrong)


def test_a_runs_text_is_its_block_in_the_programs_solution_file(tmp_path, problem, result):
    written = varno.solve(problem, 1, seeds=[1, 2, 3], iterations=6, stall_limit=1, output_dir=tmp_path)
    solution_file = (tmp_path / "A-n32-k5_solution.csv").read_text()
    for run, again in zip(result, written):
        block = str(again)
        assert block == str(run)
        assert block.startswith("Feasible solution\n" if run.feasible else "Infeasible solution\n")
        assert f"\nCost: {run.cost}\nVehicle #1: " in block
        assert block in solution_file


def test_write_sol_writes_to_sol_into_a_new_file_that_read_solution_reads_back(tmp_path, problem, result):
    run = result[0]
    path = tmp_path / "best.sol"
    run.write_sol(path)
    assert path.read_text() == run.to_sol()
    read = varno.read_solution(path)
    assert read == {
        "routes": run.paths,
        "cost": run.cost,
        "transfer_customers": run.transfer_customers,
        "transfer_cars": run.transfer_cars,
    }
    assert varno.evaluate(problem, read["routes"], read["transfer_customers"]).cost == run.cost
    # Never over a file, nor through a link, already there.
    target = tmp_path / "target"
    os.symlink(target, tmp_path / "link.sol")
    for existing in (path, tmp_path / "link.sol"):
        with pytest.raises(FileExistsError):
            run.write_sol(existing)
    assert not target.exists() and path.read_text() == run.to_sol()


def test_read_solution_takes_a_plain_cvrplib_solution_and_names_a_bad_line(tmp_path):
    plain = tmp_path / "plain.sol"
    plain.write_text("Route #1: 3 1\nRoute #2: 2\nCost 57\n")
    assert varno.read_solution(plain) == {
        "routes": [[3, 1], [2]],
        "cost": 57,
        "transfer_customers": [],
        "transfer_cars": None,
    }
    bad = tmp_path / "bad.sol"
    bad.write_text("Route #1: 3 x\n")
    with pytest.raises(varno.InputError, match=r"bad\.sol:1: .x. is not a customer number"):
        varno.read_solution(bad)
    with pytest.raises(FileNotFoundError):
        varno.read_solution(tmp_path / "none.sol")
    # A line without end is refused once it is longer than any line of a solution file, as
    # varno-kit refuses it, rather than read into memory.
    endless = tmp_path / "endless.sol"
    endless.write_bytes(b"Route #1: " + b"1 " * (2**23 + 1))
    with pytest.raises(varno.InputError, match=r"endless\.sol:1: a line longer than 16777216 bytes"):
        varno.read_solution(endless)


@pytest.mark.parametrize("mapping", [{1: None}, {1: "a"}, {"x": 1}], ids=["none", "text", "key"])
def test_a_transfer_mapping_of_other_types_is_a_type_error(problem, result, mapping):
    with pytest.raises(TypeError, match=r"^transfer_customers: a mapping of each transfer customer"):
        varno.evaluate(problem, result.best.paths, mapping)
