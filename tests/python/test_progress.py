"""progress=True shows one line per run, drawn with what works where the output goes: in a notebook
one output updated in place, on a terminal the lines redrawn, into a pipe each run's line once when
it is done; a display that fails falls back to those plain lines and never fails the runs. Without
progress nothing is printed, not even the program's status line."""

import fcntl
import importlib.metadata
import importlib.util
import json
import os
import pty
import struct
import subprocess
import sys
import termios
from pathlib import Path

import pytest

import varno
from varno import _progress
from conftest import instance

SEEDS = [4, 8, 15]

SOLVE = f"""
import varno
problem = varno.Problem.read(*{instance("P-n16-k8")!r})
result = varno.solve(problem, 1, iterations=3, stall_limit=1, seeds={SEEDS!r}, progress={{progress}})
print([run.cost for run in result.runs])
"""


def done_lines(costs):
    # The runs go side by side, so a plain line comes when its run ends, in an order the machine's
    # load decides: the tests compare them sorted.
    return [f"seed {seed}: done, best {cost}" for seed, cost in zip(SEEDS, costs)]


def expected_costs():
    problem = varno.Problem.read(*instance("P-n16-k8"))
    return [run.cost for run in varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=SEEDS).runs]


def run_child(code):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return done.stdout, done.stderr


class _Stream:
    """A standard error that fails as the case says."""

    def __init__(self, tty, refuse):
        self.tty, self.refuse, self.text = tty, refuse, ""

    def isatty(self):
        if self.refuse == "isatty":
            raise ValueError("I/O operation on closed file")
        return self.tty

    def write(self, text):
        if self.refuse == "everything" or (self.refuse == "escapes" and "\x1b" in text):
            raise OSError("write refused")
        self.text += text
        return len(text)

    def flush(self):
        if self.refuse == "everything":
            raise OSError("flush refused")


def test_nothing_is_printed_without_progress(capfd):
    problem = varno.Problem.read(*instance("P-n16-k8"))
    varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=[1, 2])
    assert capfd.readouterr() == ("", "")
    stdout, stderr = run_child(SOLVE.format(progress=False))
    assert stderr == ""
    assert stdout.count("\n") == 1


# tqdm installed or not, a pipe gets the same plain lines.
HIDE_TQDM = "import sys\nsys.modules['tqdm'] = None\nsys.modules['tqdm.auto'] = None\n"


@pytest.mark.parametrize("preamble", ["", HIDE_TQDM], ids=["as_installed", "without_tqdm"])
def test_into_a_pipe_one_line_per_run_when_it_is_done(preamble):
    stdout, stderr = run_child(preamble + SOLVE.format(progress=True))
    assert sorted(stderr.splitlines()) == sorted(done_lines(eval(stdout)))
    assert "\x1b" not in stderr and "\r" not in stderr


# (the terminal's height, 0 for untold; whether the three lines are redrawn in it)
TERMINALS = [(0, True), (24, True), (3, False)]


@pytest.mark.parametrize("rows,redrawn", TERMINALS, ids=["untold_height", "tall", "too_short"])
def test_on_a_terminal_the_lines_are_redrawn_in_place_when_they_fit(rows, redrawn):
    leader, follower = pty.openpty()
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80 if rows else 0, 0, 0))
    child = subprocess.Popen(
        [sys.executable, "-c", SOLVE.format(progress=True)], stdout=subprocess.PIPE, stderr=follower, text=True
    )
    os.close(follower)
    screen = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # the terminal is gone with the child
            break
        if not chunk:
            break
        screen += chunk
    os.close(leader)
    costs = eval(child.stdout.read())
    assert child.wait() == 0
    text = screen.decode().replace("\r\n", "\n")
    if not redrawn:
        assert sorted(text.splitlines()) == sorted(done_lines(costs))
        return
    # How often the lines are redrawn depends on the machine; each drawing is the three lines, and
    # the last one is the end.
    drawings = text.split("\x1b[3F")
    for drawing in drawings:
        assert drawing.count("\x1b[2Kseed ") == 3 and drawing.startswith("\x1b[2Kseed 4: ")
    assert drawings[-1] == "".join(f"\x1b[2K{line}\n" for line in done_lines(costs))


WAITING = ("waiting", 0, 0, 0)
# What the runs of seeds 1 and 2 report, slice after slice; the fourth is the third unchanged.
STATES = [
    [WAITING, WAITING],
    [("running", 1, 500, 0), WAITING],
    [("done", 2, 480, 1), ("running", 1, 510, 0)],
    [("done", 2, 480, 1), ("running", 1, 510, 0)],
    [("done", 2, 480, 1), ("done", 3, 470, 1)],
]
# What the stream holds after each of them.
REDRAWN = [
    "\x1b[2Kseed 1: waiting\n\x1b[2Kseed 2: waiting\n",
    "\x1b[2F\x1b[2Kseed 1: level 1, best 500, stall 0/5\n\x1b[2Kseed 2: waiting\n",
    "\x1b[2F\x1b[2Kseed 1: done, best 480\n\x1b[2Kseed 2: level 1, best 510, stall 0/5\n",
    "",
    "\x1b[2F\x1b[2Kseed 1: done, best 480\n\x1b[2Kseed 2: done, best 470\n",
]
PLAIN = ["", "", "seed 1: done, best 480\n", "", "seed 2: done, best 470\n"]


@pytest.mark.parametrize("tty,expected", [(True, REDRAWN), (False, PLAIN)], ids=["terminal", "pipe"])
def test_what_each_update_writes(monkeypatch, tty, expected):
    stream = _Stream(tty, refuse=None)
    monkeypatch.setattr(sys, "stderr", stream)
    shown = _progress.display([1, 2], 5)
    for states, text in zip(STATES, expected):
        before = len(stream.text)
        shown.update(states)
        assert stream.text[before:] == text
    shown.close()
    assert stream.text == "".join(expected)


# (terminal, what fails, what is left on the stream)
FAILING_STREAMS = [
    (True, "escapes", "lines"),
    (False, "isatty", "lines"),
    (True, "everything", ""),
    (False, "everything", ""),
]


@pytest.mark.parametrize(
    "tty,refuse,left", FAILING_STREAMS, ids=[f"{'tty' if c[0] else 'pipe'}_{c[1]}" for c in FAILING_STREAMS]
)
def test_a_display_that_fails_falls_back_to_plain_lines_and_the_runs_go_on(monkeypatch, tty, refuse, left):
    costs = expected_costs()
    stream = _Stream(tty, refuse)
    monkeypatch.setattr(sys, "stderr", stream)
    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = varno.solve(problem, 1, iterations=3, stall_limit=1, seeds=SEEDS, progress=True)
    monkeypatch.undo()
    assert [run.cost for run in result.runs] == costs
    lines = sorted(line + "\n" for line in done_lines(costs)) if left == "lines" else []
    assert sorted(stream.text.splitlines(keepends=True)) == lines


# Stand-ins for an ipywidgets in the kernel: a widget that cannot be made (what an old ipywidgets
# does to a bar that styles it), one that fails once it is shown, and one that draws its value as an
# output of the cell.
FAKE_WIDGETS = {
    "unmakeable": """
__protocol_version__ = "2.1.0"
class HTML:
    def __init__(self, value=""):
        raise AttributeError("'HTML' object has no attribute 'style'")
""",
    "failing": """
__protocol_version__ = "2.1.0"
class HTML:
    def __init__(self, value=""):
        self._value, self._shown = value, False
    def _ipython_display_(self):
        self._shown = True
    @property
    def value(self):
        return self._value
    @value.setter
    def value(self, value):
        if self._shown:
            raise RuntimeError("comm closed")
        self._value = value
""",
    "drawing": """
from IPython.display import display, update_display
__protocol_version__ = "2.1.0"
class HTML:
    def __init__(self, value=""):
        self._value, self._shown = value, False
    def _ipython_display_(self):
        self._shown = True
        display({"text/plain": "widget", "text/html": self._value}, raw=True, display_id="widget")
    @property
    def value(self):
        return self._value
    @value.setter
    def value(self, value):
        self._value = value
        if self._shown:
            update_display({"text/plain": "widget", "text/html": value}, raw=True, display_id="widget")
""",
    # ipywidgets 8: the view as a mime bundle, whose plain text is the widget's repr.
    "bundled": """
__protocol_version__ = "2.1.0"
class HTML:
    def __init__(self, value=""):
        self.value = value
    def _repr_mimebundle_(self, **kwargs):
        view = {"version_major": 2, "version_minor": 0, "model_id": "m1"}
        return {"text/plain": "HTML(value='...')", "application/vnd.jupyter.widget-view+json": view}
""",
}


def run_notebook(tmp_path, code, hidden=(), widgets=None):
    """The outputs of one cell run by nbclient in a kernel of the test's own: its Jupyter and IPython
    folders in tmp_path, the modules hidden not importable, a stand-in ipywidgets when given."""
    nbformat = pytest.importorskip("nbformat")
    nbclient = pytest.importorskip("nbclient")
    pytest.importorskip("ipykernel")
    folders = {}
    for variable in ["HOME", "JUPYTER_CONFIG_DIR", "JUPYTER_DATA_DIR", "JUPYTER_RUNTIME_DIR", "IPYTHONDIR"]:
        folders[variable] = tmp_path / variable.lower()
        folders[variable].mkdir()
    path = [str(Path(varno.__file__).resolve().parents[1])]
    if widgets is not None:
        fake = tmp_path / "fake" / "ipywidgets"
        fake.mkdir(parents=True)
        (fake / "__init__.py").write_text(FAKE_WIDGETS[widgets])
        path.insert(0, str(fake.parent))
    kernels = tmp_path / "jupyter_path"
    spec = kernels / "kernels" / "varno-test"
    spec.mkdir(parents=True)
    launch = f"import sys\nfor name in {list(hidden)!r}:\n    sys.modules[name] = None\n"
    launch += "from ipykernel import kernelapp\nkernelapp.launch_new_instance()\n"
    kernel = {
        "argv": [sys.executable, "-c", launch, "-f", "{connection_file}"],
        "display_name": "varno test",
        "language": "python",
        "env": {"PYTHONPATH": os.pathsep.join(path), "PYDEVD_DISABLE_FILE_VALIDATION": "1"},
    }
    (spec / "kernel.json").write_text(json.dumps(kernel))
    environment = {variable: str(folder) for variable, folder in folders.items()}
    environment["JUPYTER_PATH"] = str(kernels)
    saved = dict(os.environ)
    os.environ.update(environment)
    try:
        notebook = nbformat.v4.new_notebook(cells=[nbformat.v4.new_code_cell(code)])
        client = nbclient.NotebookClient(
            notebook,
            kernel_name="varno-test",
            timeout=None,
            startup_timeout=3600,  # a ceiling for a hung kernel, far above any start
            resources={"metadata": {"path": str(tmp_path)}},
        )
        client.execute()
    finally:
        os.environ.clear()
        os.environ.update(saved)
    return notebook.cells[0].outputs


def installed_widgets():
    """What the kernel shows with the installed ipywidgets: a widget from ipywidgets 7 on, the
    updated output with Debian's 6; None when there is none to run the kernel with."""
    if importlib.util.find_spec("ipywidgets") is None:
        return None
    major = importlib.metadata.version("ipywidgets").split(".")[0]
    return "real_widget" if major.isdigit() and int(major) >= 7 else "updated"


# (the modules hidden, the stand-in ipywidgets, what the runs' output is)
NOTEBOOK_CASES = [
    ("without_ipywidgets", ["ipywidgets"], None, "updated"),
    ("ipywidgets_as_installed", [], None, "as_installed"),
    ("widget_not_made", [], "unmakeable", "updated"),
    ("widget", [], "drawing", "widget"),
    ("widget_failing", [], "failing", "lines"),
    ("widget_bundled", [], "bundled", "real_widget"),
]


@pytest.mark.parametrize("hidden,widgets,shown", [c[1:] for c in NOTEBOOK_CASES], ids=[c[0] for c in NOTEBOOK_CASES])
def test_in_a_notebook_one_output_updated_in_place(tmp_path, hidden, widgets, shown):
    if shown == "as_installed":
        shown = installed_widgets()
        if shown is None:
            pytest.skip("ipywidgets is not installed (python3-ipywidgets)")
    outputs = run_notebook(tmp_path, SOLVE.format(progress=True), hidden=hidden, widgets=widgets)
    printed = [o for o in outputs if o["output_type"] == "stream" and o["name"] == "stdout"]
    assert len(printed) == 1
    costs = eval(printed[0]["text"])
    lines = done_lines(costs)
    drawn = [o for o in outputs if o["output_type"] == "display_data"]
    errors = [o for o in outputs if o["output_type"] == "stream" and o["name"] == "stderr"]
    if shown == "updated":
        assert errors == []
        assert len(drawn) == 1
        assert drawn[0]["data"]["text/plain"] == "\n".join(lines)
        assert drawn[0]["data"]["text/html"] == "<pre>" + "\n".join(lines) + "</pre>"
    elif shown == "real_widget":
        assert errors == []
        assert len(drawn) == 1 and "application/vnd.jupyter.widget-view+json" in drawn[0]["data"]
        # A saved notebook read without a widget manager shows the final lines.
        assert drawn[0]["data"]["text/plain"] == "\n".join(lines)
    elif shown == "widget":
        assert errors == []
        assert len(drawn) == 1
        assert drawn[0]["data"] == {"text/plain": "widget", "text/html": "<pre>" + "\n".join(lines) + "</pre>"}
    else:
        # The widget was shown before it failed; the runs' lines come after it as plain text.
        assert "".join(o["text"] for o in errors) == "".join(line + "\n" for line in lines)
