"""The module's functions travel as any Python function does (by reference), so that joblib,
multiprocessing and dask run them as written; and study runs the tasks of several problems and
techniques on any executor, giving the same runs as in this process."""

import concurrent.futures
import multiprocessing
import pickle
from functools import partial

import pytest

import varno
from conftest import instance, module_runs

SHORT = dict(seeds=[1, 2], iterations=8, stall_limit=2)
INSTANCES = ["P-n16-k8", "A-n32-k5"]


def problems():
    return [varno.Problem.read(*instance(name)) for name in INSTANCES]


def public_functions():
    """Every public function of the package and every static method of its classes."""
    found = {}
    for name in varno.__all__:
        thing = getattr(varno, name)
        if isinstance(thing, type):
            for attribute, value in vars(thing).items():
                if isinstance(value, staticmethod) and not attribute.startswith("_"):
                    found[f"{name}.{attribute}"] = getattr(thing, attribute)
        elif callable(thing):
            found[name] = thing
    return found


def test_every_public_function_pickles_by_reference():
    functions = public_functions()
    assert {"solve", "evaluate", "study", "compare", "Problem.read", "Problem.from_data"} <= set(functions)
    for name, function in functions.items():
        data = pickle.dumps(function)
        assert b"varno" in data and len(data) < 200, name  # a reference, not the function's code
        assert pickle.loads(data) is function, name


def in_process():
    return [module_runs(varno.solve(problem, 1, **SHORT)) for problem in problems()]


@pytest.fixture(scope="module")
def cluster():
    """A dask.distributed cluster of three worker processes on this machine."""
    pytest.importorskip("dask", reason="dask is not installed (python3-dask)")
    distributed = pytest.importorskip("distributed", reason="dask.distributed is not installed (python3-distributed)")
    with distributed.LocalCluster(
        n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None, host="127.0.0.1"
    ) as local, distributed.Client(local) as client:
        yield client


def test_joblib_runs_delayed_solve_in_worker_processes():
    joblib = pytest.importorskip("joblib", reason="joblib is not installed (python3-joblib)")
    results = joblib.Parallel(n_jobs=2, backend="loky")(
        joblib.delayed(varno.solve)(problem, 1, **SHORT) for problem in problems()
    )
    assert [module_runs(result) for result in results] == in_process()


def test_a_spawned_pool_maps_a_partial_of_solve():
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        results = pool.map(partial(varno.solve, technique=1, **SHORT), problems())
    assert [module_runs(result) for result in results] == in_process()


def test_dask_submits_solve_and_read_to_its_workers(cluster):
    read = [cluster.submit(varno.Problem.read, *instance(name)) for name in INSTANCES]
    solved = [cluster.submit(varno.solve, problem, 1, **SHORT) for problem in read]
    assert [module_runs(future.result()) for future in solved] == in_process()
    problem = read[0].result()
    routes = solved[0].result().best.routes
    priced = cluster.submit(varno.evaluate, problem, routes, solved[0].result().best.transfer_customers)
    assert priced.result().cost == solved[0].result().best.cost


def study_runs(frame):
    """What a study's frame says of its runs, times left out."""
    rows = frame.drop(columns=["seconds", "details"]).to_dict("records")
    for row, run in zip(rows, frame["details"]):
        row.update(module_runs_of(run))
    return rows


def module_runs_of(run):
    """A run's solution and its course (the trace without its seconds)."""
    return {
        "routes": run.routes,
        "transfer_customers": run.transfer_customers,
        "transfer_cars": run.transfer_cars,
        "levels": run.levels,
        "trace": [row[:1] + row[2:] for row in run.trace],
    }


TECHNIQUES = [1, 3]


def test_a_study_gives_the_same_runs_on_a_cluster_a_process_pool_and_here(cluster):
    pytest.importorskip("pandas")
    here = varno.study(problems(), TECHNIQUES, **SHORT)
    assert list(zip(here["instance"], here["technique"], here["run"])) == [
        (name, technique, seed) for name in INSTANCES for technique in TECHNIQUES for seed in SHORT["seeds"]
    ]
    # What solve gives each (problem, technique), in the study's order.
    alone = [varno.solve(p, t, **SHORT) for p in problems() for t in TECHNIQUES]
    assert [module_runs_of(run) for run in here["details"]] == [
        module_runs_of(run) for result in alone for run in result
    ]
    done = []
    on_cluster = varno.study(problems(), TECHNIQUES, executor=cluster.get_executor(),
                             progress=lambda k, total: done.append((k, total)), **SHORT)
    assert done == [(k, 4) for k in range(1, 5)]
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        in_pool = varno.study(problems(), TECHNIQUES, executor=pool, **SHORT)
    assert study_runs(on_cluster) == study_runs(here)
    assert study_runs(in_pool) == study_runs(here)
    comparison = varno.compare(on_cluster)
    assert comparison["groups"] == TECHNIQUES and comparison["blocks"] == INSTANCES


@pytest.mark.parametrize("pooled", [False, True], ids=["here", "process_pool"])
def test_a_failed_task_is_named_and_the_others_kept(pooled):
    pytest.importorskip("pandas")
    if pooled:
        executor = concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn"))
    else:
        executor = None
    try:
        with pytest.raises(varno.StudyError) as raised:
            varno.study(problems(), [1, 7], executor=executor, **SHORT)
    finally:
        if executor is not None:
            executor.shutdown()
    error = raised.value
    assert [(name, technique) for name, technique, _ in error.failures] == [("P-n16-k8", 7), ("A-n32-k5", 7)]
    assert all(isinstance(e, varno.InputError) for e in error.exceptions)
    assert "2 of 4 tasks failed" in str(error) and "A-n32-k5, technique 7" in str(error)
    kept = error.frame
    assert list(zip(kept["instance"], kept["technique"])) == [("P-n16-k8", 1)] * 2 + [("A-n32-k5", 1)] * 2
    assert [module_runs_of(run) for run in kept["details"]] == [
        module_runs_of(run) for problem in problems() for run in varno.solve(problem, 1, **SHORT)
    ]
