"""What a notebook shows of a run, a result and a problem: the kit's map, and HTML tables that are
well-formed (xmllint, as the kit's SVG tests read it) and hold the values."""

import subprocess

import pytest

import varno
from conftest import instance


def xmllint(path, *options):
    done = subprocess.run(["xmllint", *options, str(path)], capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    return done.stdout


def xpath(path, expression):
    """The text of each node the expression selects, one per line of xmllint's answer."""
    return xmllint(path, "--xpath", expression).splitlines()


@pytest.fixture(scope="module")
def problem():
    return varno.Problem.read(*instance("A-n32-k5"))


@pytest.fixture(scope="module")
def tied():
    """Three runs, the last two of the lowest cost, as seeds 4, 1 and 7 end on A-n32-k5."""
    result = varno.solve(varno.Problem.read(*instance("A-n32-k5")), 1, seeds=[4, 1, 7], iterations=6, stall_limit=1)
    costs = [run.cost for run in result]
    assert costs[1] == costs[2] == min(costs) < costs[0]
    return result


def test_a_run_shows_the_kits_map_of_its_best(tmp_path, tied):
    for run in tied:
        svg = run._repr_svg_()
        assert svg == run.plot()
        path = tmp_path / f"run{run.seed}.svg"
        path.write_text(svg, encoding="utf-8")
        xmllint(path, "--noout")
        title = xpath(path, "//*[local-name()='text'][@id='title']/text()")
        assert len(title) == 1 and title[0].startswith(f"A-n32-k5: cost {run.cost}, "), title


def test_a_result_shows_a_table_of_its_runs_with_the_first_best_marked(tmp_path, tied):
    path = tmp_path / "result.xhtml"
    path.write_text(tied._repr_html_(), encoding="utf-8")
    xmllint(path, "--noout")
    rows = [(run.seed, run.cost, run.transfer_cars, run.generations) for run in tied]
    assert xpath(path, "//tr/td[1]/text()") == [str(row[0]) for row in rows]
    assert xpath(path, "//tr/td[2]/text()") == [str(row[1]) for row in rows]
    assert xpath(path, "//tr/td[4]/text()") == [str(row[2]) for row in rows]
    assert xpath(path, "//tr/td[5]/text()") == [str(row[3]) for row in rows]
    # The best as Result.best has it: the first of the lowest cost, and it alone.
    assert xpath(path, "//tr[@class='best']/td[1]/text()") == [str(tied.best.seed)] == ["1"]
    assert f"best cost {tied.best.cost}" in xpath(path, "//caption/text()")[0]


def test_a_problem_shows_its_size_capacity_fleet_and_shared_routes(tmp_path):
    problem = varno.Problem.from_data(
        "<a & b>", [(0, 0), (1, 0), (0, 1), (1, 1)], [0, 3, 4, 5], 20, 2, [[1, 3], [2]], residuals=[7, 9]
    )
    path = tmp_path / "problem.xhtml"
    path.write_text(problem._repr_html_(), encoding="utf-8")
    xmllint(path, "--noout")
    assert xpath(path, "//tr/th[2]/text()")[0] == "&lt;a &amp; b&gt;"
    values = dict(zip(xpath(path, "//table[1]/tr/td[1]/text()"), xpath(path, "//table[1]/tr/td[2]/text()")))
    assert values == {"customers": "3", "capacity": "20", "vehicles": "2", "shared routes": "2", "transfer car": "1"}
    shared = xpath(path, "//table[@class='varno-shared-routes']/tr/td/text()")
    assert shared == ["S1", "1 3", "7", "S2", "2", "9"]


def test_jupyter_finds_the_views():
    formatters = pytest.importorskip("IPython.core.formatters")
    problem = varno.Problem.read(*instance("P-n16-k8"))
    result = varno.solve(problem, 1, seeds=[1], iterations=3, stall_limit=1)
    shown = formatters.DisplayFormatter()
    assert set(shown.format(result.best)[0]) >= {"image/svg+xml", "text/plain"}
    assert set(shown.format(result)[0]) >= {"text/html", "text/plain"}
    assert set(shown.format(problem)[0]) >= {"text/html", "text/plain"}
