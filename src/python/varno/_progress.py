"""The progress display of varno.solve(progress=True): one line per run, updated at level ends.

It draws with what works where the output goes:
- in a notebook (an IPython kernel): an ipywidgets HTML widget updated in place, with the final
  lines as plain text beside it for a saved notebook's readers that draw no widget; without an
  ipywidgets whose widgets a notebook draws (7 on), an output that IPython's
  display(..., display_id=True) updates in place;
- on a terminal (standard error a tty): the lines redrawn in place, when they fit in its height;
- anywhere else (a pipe, a log file): each run's line once, when the run is done.
A display that fails is dropped for the plain lines of the last case, written to standard error;
should those fail too, nothing more is shown. The runs never see any of it.
"""

import html
import os
import sys
import time

# Between two drawings in a notebook: every update is a message to the front end.
_NOTEBOOK_INTERVAL = 0.25


def _line(seed, state, stall_limit):
    phase, level, best, stall = state
    if phase == "waiting":
        return f"seed {seed}: waiting"
    if phase == "done":
        return f"seed {seed}: done, best {best}"
    return f"seed {seed}: level {level}, best {best}, stall {stall}/{stall_limit}"


class _Finished:
    """One line per run, when it is done: what a pipe or a log file can take."""

    def __init__(self, seeds, stall_limit, stream):
        if stream is None:
            raise OSError("no standard error to write to")
        self._seeds = list(seeds)
        self._stall_limit = stall_limit
        self._stream = stream
        self._done = [False] * len(self._seeds)

    def update(self, states):
        written = False
        for k, state in enumerate(states):
            if state[0] == "done" and not self._done[k]:
                self._stream.write(_line(self._seeds[k], state, self._stall_limit) + "\n")
                self._done[k] = written = True
        if written:
            self._stream.flush()

    def close(self):
        self._stream.flush()


class _Redrawn:
    """Every run's line, redrawn in place on a terminal."""

    def __init__(self, seeds, stall_limit, stream):
        self._seeds = list(seeds)
        self._stall_limit = stall_limit
        self._stream = stream
        self._drawn = 0
        self._shown = None

    def update(self, states):
        if states == self._shown:
            return
        lines = [_line(seed, state, self._stall_limit) for seed, state in zip(self._seeds, states)]
        up = f"\x1b[{self._drawn}F" if self._drawn else ""
        self._stream.write(up + "".join(f"\x1b[2K{line}\n" for line in lines))
        self._stream.flush()
        self._drawn = len(lines)
        self._shown = list(states)

    def close(self):
        self._stream.flush()


class _InPlace:
    """Every run's line in one notebook output, redrawn at most every _NOTEBOOK_INTERVAL and at the
    end; _show draws the lines."""

    def __init__(self, seeds, stall_limit):
        self._seeds = list(seeds)
        self._stall_limit = stall_limit
        self._shown = None
        self._pending = None
        self._drawn_at = None

    def _lines(self, states):
        return [_line(seed, state, self._stall_limit) for seed, state in zip(self._seeds, states)]

    def _first(self):
        self._shown = [("waiting", 0, 0, 0)] * len(self._seeds)
        self._show(self._lines(self._shown))
        self._drawn_at = time.monotonic()

    def update(self, states):
        if states == self._shown:
            self._pending = None
            return
        all_done = all(state[0] == "done" for state in states)
        if not all_done and time.monotonic() - self._drawn_at < _NOTEBOOK_INTERVAL:
            self._pending = list(states)
            return
        self._draw(states)

    def close(self):
        if self._pending is not None:
            self._draw(self._pending)

    def _draw(self, states):
        self._show(self._lines(states))
        self._shown = list(states)
        self._pending = None
        self._drawn_at = time.monotonic()


def _bundle(lines):
    text = "\n".join(lines)
    return {"text/plain": text, "text/html": f"<pre>{html.escape(text)}</pre>"}


class _Widget(_InPlace):
    """An ipywidgets HTML widget: drawn by every front end with the widgets of that version."""

    def __init__(self, seeds, stall_limit, widgets, display):
        super().__init__(seeds, stall_limit)
        self._widget = widgets.HTML(value="")
        self._first()
        self._handle = display(self._widget, display_id=True)

    def _show(self, lines):
        self._widget.value = _bundle(lines)["text/html"]

    def close(self):
        super().close()
        # The widget's view with the final lines as its plain text: what a saved notebook shows
        # where no widget manager draws the view (a text rendering, nbconvert), instead of the
        # widget's repr. A widget that displays itself (ipywidgets 7) keeps its own output.
        bundle = getattr(self._widget, "_repr_mimebundle_", None)
        if bundle is not None and self._shown is not None:
            data = dict(bundle())
            data["text/plain"] = _bundle(self._lines(self._shown))["text/plain"]
            self._handle.update(data, raw=True)


class _Output(_InPlace):
    """An output of the cell that IPython's display updates in place: any front end draws it, and a
    saved notebook keeps its last state."""

    def __init__(self, seeds, stall_limit, display):
        self._display = display
        self._handle = None
        super().__init__(seeds, stall_limit)
        self._first()

    def _show(self, lines):
        if self._handle is None:
            self._handle = self._display(_bundle(lines), raw=True, display_id=True)
        else:
            self._handle.update(_bundle(lines), raw=True)


def _rows(stream):
    """The terminal's height: the lines redrawn must fit in it, or the cursor cannot reach the first.
    Unknown (0 or no such call) counts as tall enough."""
    try:
        rows = os.get_terminal_size(stream.fileno()).lines
    except (AttributeError, ValueError, OSError):
        return sys.maxsize
    return rows if rows > 0 else sys.maxsize


def _kernel_display():
    """IPython's display function when this runs in a notebook's kernel, else None. IPython is
    not imported for it: a kernel has it loaded."""
    ipython = sys.modules.get("IPython")
    if ipython is None:
        return None
    shell = ipython.get_ipython()
    if shell is None or getattr(shell, "kernel", None) is None:
        return None
    from IPython.display import display

    return display


def _drawable_widgets():
    """ipywidgets when its widgets speak the protocol today's front ends draw (2, ipywidgets 7 on),
    else None: those of ipywidgets 6 are met with "Widget Javascript not detected"."""
    try:
        import ipywidgets
    except ImportError:
        return None
    protocol = getattr(ipywidgets, "__protocol_version__", "")
    return ipywidgets if protocol.split(".")[0].isdigit() and int(protocol.split(".")[0]) >= 2 else None


def _notebook(seeds, stall_limit, display):
    try:
        widgets = _drawable_widgets()
        if widgets is not None:
            return _Widget(seeds, stall_limit, widgets, display)
    except Exception:
        pass  # a broken ipywidgets: the plain output does without it
    return _Output(seeds, stall_limit, display)


class _Guarded:
    """The display chosen, replaced by plain lines when it fails, and dropped when they fail too."""

    def __init__(self, seeds, stall_limit):
        self._seeds = list(seeds)
        self._stall_limit = stall_limit
        self._states = None
        try:
            self._display = self._chosen()
        except Exception:
            self._display = self._plain()

    def _chosen(self):
        display = _kernel_display()
        if display is not None:
            return _notebook(self._seeds, self._stall_limit, display)
        if sys.stderr is not None and sys.stderr.isatty() and len(self._seeds) < _rows(sys.stderr):
            return _Redrawn(self._seeds, self._stall_limit, sys.stderr)
        return _Finished(self._seeds, self._stall_limit, sys.stderr)

    def _plain(self):
        try:
            return _Finished(self._seeds, self._stall_limit, sys.stderr)
        except Exception:
            return None

    def _failed(self):
        self._display = None if isinstance(self._display, _Finished) else self._plain()

    def update(self, states):
        self._states = states
        while self._display is not None:
            try:
                self._display.update(states)
                return
            except Exception:
                self._failed()

    def close(self):
        while self._display is not None:
            try:
                self._display.close()
                return
            except Exception:
                self._failed()
                if self._display is not None and self._states is not None:
                    self.update(self._states)


def display(seeds, stall_limit):
    """The display for the runs of these seeds: update(states) with one (phase, level, best, stall)
    tuple per run, close() at the end. Neither raises an Exception of its own."""
    return _Guarded(seeds, stall_limit)
