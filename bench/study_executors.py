"""Times varno.study of four techniques on five instances in this process, on a process pool and
on a dask.distributed LocalCluster, and checks that the three give the same runs.

    PYTHONPATH=build/python python3 bench/study_executors.py [WORKERS]
"""

import concurrent.futures
import multiprocessing
import sys
import time
from pathlib import Path

import varno

DATA = Path(__file__).resolve().parents[1] / "data"
# X-n101-k25 with its best-known solution's fleet (see the Files page).
INSTANCES = [("P-n16-k8", None), ("A-n32-k5", None), ("F-n72-k4", None), ("M-n101-k10", None), ("X-n101-k25", 26)]
SETTINGS = dict(seeds=range(1, 4), iterations=20, stall_limit=3, max_generations=60)


def runs(frame):
    return [(r.instance, r.technique, r.run, r.cost, r.details.routes, r.details.levels) for r in frame.itertuples()]


def timed(label, executor, problems, jobs=None):
    options = dict(SETTINGS, **({"jobs": jobs} if jobs else {}))
    start = time.perf_counter()
    frame = varno.study(problems, [1, 2, 3, 4], executor=executor, **options)
    seconds = time.perf_counter() - start
    print(f"{label:<40} {seconds:7.2f} s  {len(frame)} runs", flush=True)
    return runs(frame)


def main():
    workers = int(sys.argv[1]) if len(sys.argv) > 1 else 4
    problems = [varno.Problem.read(DATA / f"{n}.vrp", DATA / f"{n}_Gurobi.txt", vehicles=v) for n, v in INSTANCES]
    here = timed("in this process, one task at a time", None, problems, jobs=workers)
    spawn = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(workers, mp_context=spawn) as pool:
        pooled = timed(f"ProcessPoolExecutor({workers})", pool, problems)
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=workers, threads_per_worker=1, dashboard_address=None) as cluster, Client(
        cluster
    ) as client:
        on_cluster = timed(f"dask LocalCluster({workers} workers)", client.get_executor(), problems)
    print("the same runs:", here == pooled == on_cluster)


if __name__ == "__main__":
    main()
