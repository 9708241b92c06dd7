"""The progress display of varno.solve(progress=True): one line per run, updated at level ends.

With tqdm installed, one bar per run (tqdm.auto: a widget in a notebook, text on a terminal).
Without it, on a terminal the lines are redrawn in place; elsewhere (a notebook, a pipe) each
run's line is printed once, when the run is done.
"""

import sys


def _line(seed, state, stall_limit):
    phase, level, best, stall = state
    if phase == "waiting":
        return f"seed {seed}: waiting"
    if phase == "done":
        return f"seed {seed}: done, best {best}"
    return f"seed {seed}: level {level}, best {best}, stall {stall}/{stall_limit}"


class _Bars:
    def __init__(self, tqdm, seeds, stall_limit):
        self._seeds = list(seeds)
        self._stall_limit = stall_limit
        self._bars = [
            tqdm(desc=f"seed {seed}", unit="level", position=k, leave=True, total=None)
            for k, seed in enumerate(self._seeds)
        ]
        self._shown = [None] * len(self._seeds)

    def update(self, states):
        for k, state in enumerate(states):
            if state == self._shown[k]:
                continue
            phase, level, best, stall = state
            bar = self._bars[k]
            if level > bar.n:
                bar.update(level - bar.n)
            if phase == "running":
                bar.set_postfix_str(f"best {best}, stall {stall}/{self._stall_limit}", refresh=False)
            elif phase == "done":
                bar.set_postfix_str(f"done, best {best}", refresh=False)
            bar.refresh()
            self._shown[k] = state

    def close(self):
        for bar in self._bars:
            bar.close()


class _Lines:
    def __init__(self, seeds, stall_limit, stream):
        self._seeds = list(seeds)
        self._stall_limit = stall_limit
        self._stream = stream
        self._live = stream.isatty()
        self._drawn = 0
        self._shown = [None] * len(self._seeds)

    def update(self, states):
        if states == self._shown:
            return
        if self._live:
            lines = [_line(seed, state, self._stall_limit) for seed, state in zip(self._seeds, states)]
            up = f"\x1b[{self._drawn}F" if self._drawn else ""
            self._stream.write(up + "".join(f"\x1b[2K{line}\n" for line in lines))
            self._drawn = len(lines)
        else:
            for k, state in enumerate(states):
                if state[0] == "done" and (self._shown[k] is None or self._shown[k][0] != "done"):
                    self._stream.write(_line(self._seeds[k], state, self._stall_limit) + "\n")
        self._stream.flush()
        self._shown = list(states)

    def close(self):
        self._stream.flush()


def display(seeds, stall_limit):
    """The display for the runs of these seeds: update(states) with one (phase, level, best, stall)
    tuple per run, close() at the end."""
    try:
        from tqdm.auto import tqdm
    except ImportError:
        return _Lines(seeds, stall_limit, sys.stderr)
    return _Bars(tqdm, seeds, stall_limit)
