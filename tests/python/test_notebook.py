"""The example notebook runs as written, in a kernel with a HOME and Jupyter folders of its own, and
shows what it says it shows: the problem and the results as tables, the best run as its map, the
plots, the comparison."""

import copy
import importlib.util
import os
import re
from pathlib import Path

import pytest

import varno
from conftest import ROOT

NOTEBOOK = ROOT / "examples" / "varno_notebook.ipynb"


@pytest.fixture
def own_jupyter(tmp_path, monkeypatch):
    """The kernel's environment: nothing of the user's Jupyter, IPython or matplotlib settings."""
    home = tmp_path / "home"
    home.mkdir()
    monkeypatch.setenv("HOME", str(home))
    for variable, folder in [
        ("JUPYTER_CONFIG_DIR", "jupyter-config"),
        ("JUPYTER_DATA_DIR", "jupyter-data"),
        ("JUPYTER_RUNTIME_DIR", "jupyter-runtime"),
        ("IPYTHONDIR", "ipython"),
        ("MPLCONFIGDIR", "matplotlib"),
    ]:
        (tmp_path / folder).mkdir()
        monkeypatch.setenv(variable, str(tmp_path / folder))
    monkeypatch.setenv("JUPYTER_PATH", str(tmp_path / "jupyter-data"))
    monkeypatch.delenv("MPLBACKEND", raising=False)
    # The package under test, wherever this process imports it from.
    package_root = str(Path(varno.__file__).resolve().parents[1])
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join(filter(None, [package_root, os.environ.get("PYTHONPATH")])))
    return tmp_path


def outputs(cell):
    """Every output of a cell as (mime type or stream name, text)."""
    found = []
    for output in cell.get("outputs", []):
        if output["output_type"] == "stream":
            found.append((output["name"], output["text"]))
        for mime, data in output.get("data", {}).items():
            found.append((mime, data if isinstance(data, str) else "".join(data)))
    return found


def test_the_example_notebook_runs_and_shows_the_runs_plots_and_comparison(own_jupyter):
    nbformat = pytest.importorskip("nbformat")
    nbclient = pytest.importorskip("nbclient")
    pytest.importorskip("ipykernel")
    pytest.importorskip("matplotlib")

    beside = sorted(NOTEBOOK.parent.iterdir())
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    # The notebook is kept without outputs: they come from running it.
    assert all(not cell.get("outputs") for cell in notebook.cells if cell.cell_type == "code")
    client = nbclient.NotebookClient(
        notebook, timeout=600, kernel_name="python3", resources={"metadata": {"path": str(NOTEBOOK.parent)}}
    )
    client.execute()  # a cell's error fails here, with the cell named

    code = [cell for cell in notebook.cells if cell.cell_type == "code"]
    shown = [outputs(cell) for cell in code]
    kinds = [{kind for kind, _ in cell} for cell in shown]
    assert not any("stderr" in cell for cell in kinds), shown

    version = next(text for kind, text in shown[0] if kind == "stdout")
    assert version.strip() == f"varno {varno.__version__}"
    assert "text/html" in kinds[0]  # the problem
    html = [text for cell in shown for kind, text in cell if kind == "text/html"]
    assert any('class="varno-problem"' in text for text in html)
    results = [text for text in html if 'class="varno-result"' in text]
    assert len(results) == 2 and all(text.count('class="best"') == 1 for text in results)

    svgs = [text for cell in shown for kind, text in cell if kind == "image/svg+xml"]
    printed = "".join(text for cell in shown for kind, text in cell if kind == "stdout")
    best = re.search(r"the best costs ([0-9]+) \(seed ([0-9]+)\)", printed)
    assert best and any(f"F-n72-k4: cost {best.group(1)}," in svg for svg in svgs)
    assert sum(kind == "image/png" for cell in shown for kind, _ in cell) >= 2  # the map with the levels, the boxes

    comparison = next(text for cell in shown for kind, text in cell if kind == "stdout" and "median" in text)
    header, index, *rows = comparison.strip("\n").splitlines()
    assert header.split() == ["min", "median", "mean", "max"] and index.split() == ["technique"]
    assert [row.split()[0] for row in rows] == ["1", "3"]
    assert sorted(NOTEBOOK.parent.iterdir()) == beside  # nothing written beside the notebook


TUTORIALS = sorted((ROOT / "docs" / "tutorials").glob("*.ipynb"))

# A tutorial that needs a package Debian lacks cannot run in the pages' build: it is kept with its
# outputs, which the pages show as they are, and runs here wherever the package is installed.
NEEDS = {"the-optimum-as-reference": ("pyscipopt", 'PySCIPOpt is not installed (pip install "varno[exact]")')}


def printed(cell):
    return "".join(text for kind, text in outputs(cell) if kind == "stdout")


@pytest.mark.parametrize("path", TUTORIALS, ids=[path.stem for path in TUTORIALS])
def test_the_tutorials_run_as_written(own_jupyter, path):
    # The pages' build runs them too, with Debian's packages; here they run with whatever this
    # interpreter has, PyPI's newest releases in the venv of scripts/pypi_venv.sh.
    nbformat = pytest.importorskip("nbformat")
    notebook = nbformat.read(path, as_version=4)
    stored = copy.deepcopy(notebook)
    kept = notebook.metadata.get("nbsphinx", {}).get("execute") == "never"
    # The pages show a notebook they do not run as it is stored, so it must hold its outputs; one
    # they run is kept without.
    assert kept == any(cell.get("outputs") for cell in notebook.cells if cell.cell_type == "code")
    assert kept == (path.stem in NEEDS)
    nbclient = pytest.importorskip("nbclient")
    pytest.importorskip("ipykernel")
    pytest.importorskip("matplotlib")
    if path.stem in NEEDS and importlib.util.find_spec(NEEDS[path.stem][0]) is None:
        pytest.skip(NEEDS[path.stem][1])
    client = nbclient.NotebookClient(
        notebook, timeout=600, kernel_name="python3", resources={"metadata": {"path": str(path.parent)}}
    )
    client.execute()  # a cell's error fails here, with the cell named
    errors = [text for cell in notebook.cells if cell.cell_type == "code" for kind, text in outputs(cell)
              if kind == "stderr"]
    assert errors == []
    if kept:
        # What the pages show is what it prints today: the same text from every cell (what it
        # prints depends on no clock), and the same kinds of output, figures and tables.
        cells = [(old, new) for old, new in zip(stored.cells, notebook.cells) if new.cell_type == "code"]
        assert [printed(old) for old, _ in cells] == [printed(new) for _, new in cells]
        # (A cell's printing can arrive as one stream or several, as the kernel flushes it.)
        kinds = [[sorted({kind for kind, _ in outputs(cell)}) for cell in pair] for pair in cells]
        assert all(old == new for old, new in kinds), kinds
