"""varno.study: the runs of several problems and techniques, one task per (problem, technique), on
any concurrent.futures executor or in this process, gathered as one DataFrame."""

import concurrent.futures
import sys
from typing import Any, Callable, Iterable, List, Optional, Sequence, Tuple, Union
import warnings

from . import _varno
from ._optional import require
from ._solve import infeasible_warning

if sys.version_info >= (3, 11):
    _Group = ExceptionGroup  # noqa: F821 (a builtin from 3.11 on)
else:

    class _Group(Exception):
        """ExceptionGroup's message and exceptions, where Python has none."""

        def __init__(self, message, exceptions):
            super().__init__(message, tuple(exceptions))
            self.message = message
            self.exceptions = tuple(exceptions)

        def __str__(self):
            return self.message


class StudyError(_Group):
    """Some tasks of a study failed: exceptions holds each task's exception, with a note naming its
    problem and technique (on Python 3.11 and later an ExceptionGroup, which except-star clauses
    split by type); failures lists (instance, technique, exception) in task order and frame the runs of
    the tasks that succeeded, as study would have returned them."""

    def __new__(cls, message, exceptions, failures=(), frame=None):
        if sys.version_info >= (3, 11):
            return super().__new__(cls, message, exceptions)
        return super().__new__(cls)

    def __init__(self, message, exceptions, failures=(), frame=None):
        super().__init__(message, exceptions)
        self.failures = list(failures)
        self.frame = frame

    def derive(self, exceptions):
        return StudyError(self.message, exceptions, self.failures, self.frame)


def _task(problem, technique, seeds, options):
    # On a worker: the compiled solve itself, whose warning the caller gives once for every task.
    return _varno.solve(problem, technique, seeds=seeds, **options)


class _Progress:
    """Tasks done out of all: one output updated in place in a notebook, else a line per task
    on standard error; a callable progress(done, total) is called instead."""

    def __init__(self, progress, total):
        self._total = total
        self._call = progress if callable(progress) else None
        self._handle = None
        self._display = None
        if self._call is None:
            from ._progress import _kernel_display

            self._display = _kernel_display()

    def __call__(self, done, label):
        if self._call is not None:
            self._call(done, self._total)
            return
        text = f"study: {done}/{self._total} tasks done" + (f" (last: {label})" if label else "")
        if self._display is None:
            if sys.stderr is not None:
                sys.stderr.write(text + "\n")
                sys.stderr.flush()
        elif self._handle is None:
            self._handle = self._display({"text/plain": text}, raw=True, display_id=True)
        else:
            self._handle.update({"text/plain": text}, raw=True)


def study(
    problems: Iterable[Any],
    techniques: Iterable[int] = (1, 2, 3, 4),
    *,
    seeds: Sequence[int] = range(1, 11),
    executor: Optional[concurrent.futures.Executor] = None,
    progress: Union[bool, Callable[[int, int], object]] = False,
    **solve_options: Any,
) -> Any:
    """The runs of every problem with every technique, as one pandas DataFrame.

    Each (problem, technique) is one task, solve(problem, technique, seeds=seeds) with the other
    keyword arguments given, submitted to executor, any concurrent.futures.Executor whose workers import varno (a
    ProcessPoolExecutor, dask.distributed's Client.get_executor(), ...); with executor None the
    tasks run here one after another. With an executor, each task's runs go one at a time (jobs=1)
    unless solve_options give jobs: the executor's workers are the parallelism. The runs are the
    same whatever the executor, as long as the budgets are counted in generations (iterations,
    stall_limit, max_generations) rather than in seconds.

    Returns the rows of Result.to_dataframe() of every task, in the order of problems then
    techniques (not the order they finished in), with one more column, details, holding each
    row's Run (its routes, levels and trace): the frame compare and plotting.plot_costs take.
    A task whose every run is infeasible gives solve's UserWarning, here.

    A task that fails does not stop the others: once every task is done, StudyError (an
    ExceptionGroup) is raised with each failed task's exception, named by its problem and
    technique, and the runs of the others in its frame. Ctrl-C cancels the tasks not yet started.

    progress: True shows the tasks done (in a notebook one output updated in place, elsewhere a
    line per task on standard error); a callable is called as progress(done, total) instead.
    """
    pandas = require("pandas", "varno.study")
    problems = list(problems)
    techniques = list(techniques)
    seeds = list(seeds)
    for option in ("progress", "callback"):
        if option in solve_options:
            raise TypeError(f"study() takes no solve option {option!r}: its tasks may run in other processes")
    if executor is not None:
        solve_options.setdefault("jobs", 1)
    tasks: List[Tuple[Any, int]] = [(problem, technique) for problem in problems for technique in techniques]
    shown = _Progress(progress, len(tasks)) if progress else None
    outcomes: List[Any] = [None] * len(tasks)
    failed: List[Optional[BaseException]] = [None] * len(tasks)

    def label(k):
        problem, technique = tasks[k]
        return f"{problem.name}, technique {technique}"

    def finished(k, done):
        if shown is not None:
            shown(done, label(k))

    if executor is None:
        for k, (problem, technique) in enumerate(tasks):
            try:
                outcomes[k] = _task(problem, technique, seeds, solve_options)
            except Exception as error:  # noqa: BLE001 (named and raised with the others below)
                failed[k] = error
            finished(k, k + 1)
    else:
        futures = {
            executor.submit(_task, problem, technique, seeds, solve_options): k
            for k, (problem, technique) in enumerate(tasks)
        }
        try:
            for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                k = futures[future]
                try:
                    outcomes[k] = future.result()
                except Exception as error:  # noqa: BLE001
                    failed[k] = error
                finished(k, done)
        except BaseException:
            for future in futures:
                future.cancel()
            raise

    frames = []
    for k, result in enumerate(outcomes):
        if result is None:
            continue
        message = infeasible_warning(tasks[k][0], result)
        if message is not None:
            warnings.warn(f"{message} (technique {tasks[k][1]})", UserWarning, stacklevel=2)
        frame = result.to_dataframe()
        frame["details"] = list(result)
        frames.append(frame)
    columns = ["instance", "technique", "run", "cost", "seconds", "generations", "feasible", "details"]
    frame = pandas.concat(frames, ignore_index=True) if frames else pandas.DataFrame(columns=columns)

    failures = [(tasks[k][0].name, tasks[k][1], error) for k, error in enumerate(failed) if error is not None]
    if failures:
        for (name, technique, error) in failures:
            if hasattr(error, "add_note"):
                error.add_note(f"in the study's task of {name}, technique {technique}")
        named = "; ".join(f"{name}, technique {technique}: {type(error).__name__}: {error}"
                          for name, technique, error in failures)
        raise StudyError(f"{len(failures)} of {len(tasks)} tasks failed ({named})",
                         [error for _, _, error in failures], failures, frame)
    return frame
