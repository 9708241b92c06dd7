"""Bad input raises InputError (a ValueError) with the program's message and writes nothing; a file
that is not there raises FileNotFoundError as open does; values that only Python can get wrong get
messages of their own; a value of the wrong type raises TypeError."""

import errno
import math
import os

import pytest

import varno
from conftest import ROOT, instance, run_program

FIXTURES = ROOT / "tests" / "fixtures" / "instances"
A32, A32_SHARED = instance("A-n32-k5")
TINY, TINY_SHARED = str(FIXTURES / "tiny.vrp"), str(FIXTURES / "tiny_Gurobi.txt")

# Shared-route files for tiny.vrp (nodes 0 to 4) that the reader refuses.
BAD_SHARED = {
    "customer_out_of_range": "2\n0 1 2 0\n0 3 9 0\n1\n1\n",
    "missing_residual": "2\n0 1 2 0\n0 3 4 0\n1\n",
    "route_word": "1\n0 1 x 0\n5\n",
}

FILE_CASES = [
    ("not_cvrp", str(FIXTURES / "wrong_type.vrp"), A32_SHARED),
    ("not_euc_2d", str(FIXTURES / "wrong_edge_weight.vrp"), A32_SHARED),
    ("cut_short_header", str(FIXTURES / "six_lines.vrp"), A32_SHARED),
    ("missing_demand", str(FIXTURES / "missing_demand.vrp"), A32_SHARED),
    ("zero_vehicles", str(FIXTURES / "zero_vehicles.vrp"), A32_SHARED),
    ("nan_coordinate", str(FIXTURES / "coordinate_not_a_number.vrp"), A32_SHARED),
] + [(name, TINY, name) for name in BAD_SHARED]


def program_message(console):
    """The message that ends the program: its last line, or its last two for a missing file."""
    lines = console.rstrip("\n").split("\n")
    return "\n".join(lines[-2:]) if lines[-1] == "Aborting..." else lines[-1]


# (case, instance path, shared-route path, the path that cannot be opened, its error number, also an
# InputError); "a_file" is a file in the test's folder.
UNOPENED_CASES = [
    ("missing_instance", "nowhere/none.vrp", A32_SHARED, "nowhere/none.vrp", errno.ENOENT, True),
    ("missing_shared_routes", A32, "nowhere/none_Gurobi.txt", "nowhere/none_Gurobi.txt", errno.ENOENT, True),
    ("inside_a_file", "a_file/none.vrp", A32_SHARED, "a_file/none.vrp", errno.ENOTDIR, False),
]


@pytest.mark.parametrize(
    "instance_path,shared_path,unopened,number,input_error",
    [c[1:] for c in UNOPENED_CASES],
    ids=[c[0] for c in UNOPENED_CASES],
)
def test_a_file_that_cannot_be_opened_raises_what_open_raises(
    in_empty_folder, instance_path, shared_path, unopened, number, input_error
):
    (in_empty_folder / "a_file").write_text("")
    code, console = run_program(["-c", "1", "-f", instance_path, "-F", shared_path], in_empty_folder)
    assert code == 1
    assert program_message(console) == f"File {unopened} was not found.\nAborting..."
    with pytest.raises(OSError) as raised:
        varno.Problem.read(instance_path, shared_path)
    with pytest.raises(OSError) as opened:
        open(unopened)
    # The type, errno, strerror, filename and message of open's own error.
    assert isinstance(raised.value, type(opened.value))
    assert (raised.value.errno, raised.value.strerror, raised.value.filename) == (number, os.strerror(number), unopened)
    assert str(raised.value) == str(opened.value)
    # A missing file stays an InputError for whoever caught every refused input.
    assert isinstance(raised.value, FileNotFoundError) == isinstance(raised.value, varno.InputError) == input_error
    assert sorted(p.name for p in in_empty_folder.iterdir()) == ["a_file"]


@pytest.mark.parametrize("case,instance_path,shared_path", FILE_CASES, ids=[c[0] for c in FILE_CASES])
def test_files_the_program_refuses(tmp_path, in_empty_folder, case, instance_path, shared_path):
    if shared_path in BAD_SHARED:
        (tmp_path / case).write_text(BAD_SHARED[case])
        shared_path = str(tmp_path / case)
    program_folder = tmp_path / "program"
    program_folder.mkdir()
    code, console = run_program(["-c", "1", "-f", instance_path, "-F", shared_path], program_folder)
    assert code == 1
    with pytest.raises(varno.InputError) as raised:
        varno.Problem.read(instance_path, shared_path)
    assert str(raised.value) == program_message(console)
    assert isinstance(raised.value, ValueError)
    assert list(in_empty_folder.iterdir()) == []


SETTING_CASES = [
    (dict(jobs=-1), ["-j", "-1"]),
    (dict(max_generations=-1), ["-G", "-1"]),
    (dict(max_seconds=-3), ["-L", "-3"]),
]


@pytest.mark.parametrize("setting,option", SETTING_CASES, ids=[next(iter(c[0])) + str(c[1][1]) for c in SETTING_CASES])
def test_settings_the_program_refuses(tmp_path, in_empty_folder, setting, option):
    program_folder = tmp_path / "program"
    program_folder.mkdir()
    code, console = run_program(["-c", "1", "-f", A32, "-F", A32_SHARED, *option], program_folder)
    assert code == 1
    problem = varno.Problem.read(A32, A32_SHARED)
    arguments = dict(technique=1, output_dir=tmp_path / "out", progress=True)
    arguments.update(setting)
    technique = arguments.pop("technique")
    with pytest.raises(varno.InputError) as raised:
        varno.solve(problem, technique, **arguments)
    assert str(raised.value) == program_message(console)
    assert not (tmp_path / "out").exists()
    assert list(in_empty_folder.iterdir()) == []


@pytest.mark.parametrize("technique", [0, 5, -1])
def test_a_technique_outside_1_to_4_is_named_with_the_techniques(tmp_path, technique):
    problem = varno.Problem.read(A32, A32_SHARED)
    with pytest.raises(varno.InputError) as raised:
        varno.solve(problem, technique, output_dir=tmp_path / "out", progress=True)
    assert str(raised.value) == (
        f"Bad DE technique {technique}: the techniques are 1 to 4 (1 DE/rand/1/bin, 2 DE/rand/1/exp, "
        "3 DE/best/1/bin, 4 DE/best/1/exp)."
    )
    assert not (tmp_path / "out").exists()


def test_no_seed_at_all(tmp_path):
    problem = varno.Problem.read(A32, A32_SHARED)
    with pytest.raises(varno.InputError, match=r"^\[ERROR\]: No seed to run\.$"):
        varno.solve(problem, 1, seeds=[], output_dir=tmp_path / "out")
    assert not (tmp_path / "out").exists()


def test_an_output_dir_that_cannot_be_written(tmp_path):
    blocker = tmp_path / "file"
    blocker.write_text("")
    problem = varno.Problem.read(A32, A32_SHARED)
    with pytest.raises(varno.InputError, match="Cannot open .*/file/output/all_final_output.csv for appending"):
        varno.solve(problem, 1, iterations=1, stall_limit=0, output_dir=blocker)


TINY_VALUES = dict(
    name="tiny",
    coordinates=[(0, 0), (3, 4), (-3, 4), (-3, -4), (3, -4)],
    demands=[0, 4, 5, 3, 6],
    capacity=10,
    vehicles=2,
    shared_routes=[[1, 2], [3, 4]],
)

PER_NODE = ": one of each per node, the depot's first."
PER_ROUTE = ": one residual per shared route."
FROM_DATA_CASES = [
    ("zero_capacity", dict(capacity=0), "[ERROR]: Bad instance."),
    ("no_vehicle", dict(vehicles=0), "[ERROR]: Bad instance."),
    ("depot_alone", dict(coordinates=[(0, 0)], demands=[0], shared_routes=[]), "[ERROR]: Bad instance."),
    ("nan_coordinate", dict(coordinates=[(0, 0), (math.nan, 4), (-3, 4), (-3, -4), (3, -4)]), "[ERROR]: Bad instance."),
    ("too_far_apart", dict(coordinates=[(0, 0), (3e9, 4), (-3, 4), (-3, -4), (3, -4)]), "[ERROR]: Bad instance."),
    ("demands_short", dict(demands=[0, 4, 5, 3]), "5 coordinates and 4 demands" + PER_NODE),
    ("demands_long", dict(demands=[0, 4, 5, 3, 6, 1]), "5 coordinates and 6 demands" + PER_NODE),
    ("one_demand", dict(coordinates=[(0, 0)], demands=[], shared_routes=[]), "1 coordinate and 0 demands" + PER_NODE),
    ("customer_out_of_range", dict(shared_routes=[[1, 2], [3, 5]]), "[ERROR]: Bad shared-route file (line 3)."),
    ("negative_customer", dict(shared_routes=[[-1, 2], [3, 4]]), "[ERROR]: Bad shared-route file (line 2)."),
    ("route_too_long", dict(shared_routes=[[1, 2, 3, 4, 1]]), "[ERROR]: Bad shared-route file (line 2)."),
    ("residuals_short", dict(residuals=[1]), "2 shared routes and 1 residual" + PER_ROUTE),
    ("residuals_long", dict(residuals=[1, 1, 1]), "2 shared routes and 3 residuals" + PER_ROUTE),
    ("one_route", dict(shared_routes=[[1, 2]], residuals=[]), "1 shared route and 0 residuals" + PER_ROUTE),
    # sums a solution could reach beyond what the solver's integers hold
    ("routes_too_long", dict(coordinates=[(0, 0), (1e9, 0), (-1e9, 0), (-3, -4), (3, -4)]), "[ERROR]: Bad instance."),
    ("demand_too_large", dict(demands=[0, 4, 2147483647, 3, 6]), "[ERROR]: Bad instance."),
    ("negative_demand", dict(demands=[0, 4, -5, 3, 6]), "[ERROR]: Bad instance."),
    ("capacity_too_large", dict(capacity=500000001), "[ERROR]: Bad instance."),
    ("residual_too_large", dict(residuals=[1, 500000001]), "[ERROR]: Bad shared-route file (line 5)."),
]


@pytest.mark.parametrize("change,message", [c[1:] for c in FROM_DATA_CASES], ids=[c[0] for c in FROM_DATA_CASES])
def test_values_the_readers_refuse(change, message):
    values = dict(TINY_VALUES)
    values.update(change)
    with pytest.raises(varno.InputError) as raised:
        varno.Problem.from_data(**values)
    assert str(raised.value) == message


TYPE_CASES = [
    ("read_number", lambda p: varno.Problem.read(3, A32_SHARED)),
    ("coordinates_triples", lambda p: varno.Problem.from_data("t", [(0, 0, 0)] * 5, [0] * 5, 10, 2, [])),
    ("fractional_demands", lambda p: varno.Problem.from_data("t", [(0, 0)] * 5, [0.5] * 5, 10, 2, [])),
    ("technique_word", lambda p: varno.solve(p, "1")),
    ("seeds_number", lambda p: varno.solve(p, 1, seeds=3)),
    ("budget_word", lambda p: varno.solve(p, 1, max_seconds="0.5")),
    ("positional_option", lambda p: varno.solve(p, 1, range(1, 3))),
    ("fractional_customer", lambda p: varno.evaluate(p, [[1.5]])),
    ("problem_missing", lambda p: varno.solve(None, 1)),
    ("problem_missing_to_evaluate", lambda p: varno.evaluate(None, [[1]])),
]


@pytest.mark.parametrize("call", [c[1] for c in TYPE_CASES], ids=[c[0] for c in TYPE_CASES])
def test_values_of_the_wrong_type(call):
    problem = varno.Problem.read(TINY, TINY_SHARED)
    with pytest.raises(TypeError):
        call(problem)
