"""varno.solve makes the runs of the command line: the same results, and with output_dir the same
files, whatever the number of runs side by side."""

import pytest

import varno
from conftest import files_of, instance, mask_times, module_runs, program_runs, run_program

# Short runs: a stall limit, and a generation budget that ends the runs before it.
CASES = [
    ("A-n32-k5", 1, dict(iterations=10, stall_limit=2)),
    ("A-n32-k5", 3, dict(iterations=10, stall_limit=2)),
    ("X-n101-k25", 1, dict(iterations=2, stall_limit=1)),
    ("X-n101-k25", 3, dict(iterations=3, stall_limit=5, max_generations=4)),
    # Problem.read's vehicles is the program's -V.
    ("X-n101-k25", 1, dict(iterations=3, stall_limit=1, max_generations=6, vehicles=26)),
]

OPTION_LETTERS = {"iterations": "-I", "stall_limit": "-U", "max_generations": "-G", "vehicles": "-V"}


def program_args(name, technique, options):
    instance_path, shared_path = instance(name)
    args = ["-c", str(technique), "-f", instance_path, "-F", shared_path, "-K", "0"]
    for key, value in options.items():
        args += [OPTION_LETTERS[key], str(value)]
    return args


@pytest.mark.parametrize(
    "name,technique,options", CASES, ids=[f"{c[0]}-c{c[1]}" + ("-V" if "vehicles" in c[2] else "") for c in CASES]
)
def test_runs_and_files_equal_the_programs(tmp_path, name, technique, options):
    program_folder = tmp_path / "program"
    program_folder.mkdir()
    code, console = run_program(program_args(name, technique, options), program_folder)
    assert code == 0, console
    expected = program_runs(program_folder, name)
    assert [run["seed"] for run in expected] == list(range(1, 11))

    options = dict(options)
    problem = varno.Problem.read(*instance(name), vehicles=options.pop("vehicles", None))
    result = varno.solve(problem, technique, **options)
    assert module_runs(result) == expected

    written = tmp_path / "module"
    varno.solve(problem, technique, output_dir=written, jobs=2, **options)
    program_files = files_of(program_folder)
    module_files = files_of(written)
    assert sorted(module_files) == sorted(program_files)
    for path, data in program_files.items():
        assert mask_times(module_files[path]) == mask_times(data), path


def test_runs_side_by_side_give_the_same_results():
    problem = varno.Problem.read(*instance("A-n32-k5"))
    one = varno.solve(problem, 2, jobs=1, iterations=5, stall_limit=2, seeds=[4, 1, 9])
    two = varno.solve(problem, 2, jobs=2, iterations=5, stall_limit=2, seeds=[4, 1, 9])
    many = varno.solve(problem, 2, jobs=7, iterations=5, stall_limit=2, seeds=[4, 1, 9])
    assert module_runs(one) == module_runs(two) == module_runs(many)
    assert [run.generations for run in one.runs] == [run.generations for run in two.runs]
    assert [run.seed for run in one.runs] == [4, 1, 9]


def test_a_seed_runs_as_the_programs_run_of_that_number(tmp_path):
    code, console = run_program(program_args("A-n32-k5", 4, dict(iterations=5, stall_limit=2)), tmp_path)
    assert code == 0, console
    expected = program_runs(tmp_path, "A-n32-k5")
    problem = varno.Problem.read(*instance("A-n32-k5"))
    result = varno.solve(problem, 4, seeds=[7, 3, 3], iterations=5, stall_limit=2)
    assert module_runs(result) == [expected[6], expected[2], expected[2]]


def test_summary_line_of_other_seeds_takes_its_means_over_them(tmp_path):
    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = varno.solve(problem, 1, seeds=[2, 5, 6], iterations=3, stall_limit=1, output_dir=tmp_path)
    line = (tmp_path / "output" / "all_final_output.csv").read_text()
    fields = line.split(",")
    costs = [run.cost for run in result.runs]
    assert fields[0] == "P-n16-k8(SA)"
    assert int(fields[1]) == min(costs)
    assert float(fields[2]) == pytest.approx(sum(costs) / 3, abs=1e-6)
    assert int(fields[3]) == max(costs)
    assert float(fields[4]) == pytest.approx(sum(run.seconds for run in result.runs) / 3, abs=1e-3)
    assert line.count("\n") == 1


def test_nothing_is_written_without_output_dir(in_empty_folder, tmp_path):
    problem = varno.Problem.read(*instance("A-n32-k5"))
    before = sorted(p.name for p in tmp_path.iterdir())
    result = varno.solve(problem, 1, jobs=3, iterations=3, stall_limit=1)
    assert len(result.runs) == 10
    assert list(in_empty_folder.iterdir()) == []
    assert sorted(p.name for p in tmp_path.iterdir()) == before


def test_output_dir_appends_as_the_program_does(tmp_path):
    problem = varno.Problem.read(*instance("P-n16-k8"))
    options = dict(iterations=3, stall_limit=1, seeds=[1, 2])
    varno.solve(problem, 1, output_dir=tmp_path, **options)
    first = files_of(tmp_path)
    varno.solve(problem, 1, output_dir=str(tmp_path) + "/", **options)
    second = files_of(tmp_path)
    assert sorted(second) == sorted(first)
    for path, data in first.items():
        # The second invocation's text follows the first's; the report numbers
        # its generations from 1 again, as a second invocation of the program does.
        assert mask_times(second[path]) == mask_times(data) * 2, path


def test_an_old_checkpoint_goes_as_with_the_programs_dash_k_0(tmp_path):
    instance_path, shared_path = instance("P-n16-k8")
    options = dict(iterations=3, stall_limit=1)
    for folder in ("program", "module"):
        (tmp_path / folder / "output").mkdir(parents=True)
        (tmp_path / folder / "output" / "P-n16-k8.checkpoint").write_text("an earlier invocation's\n")
    code, console = run_program(program_args("P-n16-k8", 1, options), tmp_path / "program")
    assert code == 0, console
    varno.solve(varno.Problem.read(instance_path, shared_path), 1, output_dir=tmp_path / "module", **options)
    assert sorted(files_of(tmp_path / "module")) == sorted(files_of(tmp_path / "program"))
    assert not (tmp_path / "module" / "output" / "P-n16-k8.checkpoint").exists()
