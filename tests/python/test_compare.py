"""varno.compare gives the figures of varno-kit report for any DataFrame of runs: the same as scipy's
on a small frame, the same as the report's stats.json on a campaign's runs; varno.read_study reads
a campaign's runs as the report's runs.csv has them."""

import json
import math
import subprocess

import pytest

import varno
from conftest import DATA, VARNO, VARNO_KIT

pd = pytest.importorskip("pandas")
np = pytest.importorskip("numpy")
stats = pytest.importorskip("scipy.stats")

# Three groups on four blocks: ties inside a block, a tie of means (block "b"), and group 3
# missing on block "d", which leaves "d" out of the comparison but not out of its own tests.
VALUES = {
    ("a", 1): [10, 12, 11, 15, 10],
    ("a", 2): [14, 13, 13, 16, 18],
    ("a", 3): [9, 10, 10, 11, 30],
    ("b", 1): [5, 5, 6, 7],
    ("b", 2): [6, 5, 6, 6],
    ("b", 3): [4, 8, 3, 8],
    ("c", 1): [100, 101, 99],
    ("c", 2): [100, 103, 104],
    ("c", 3): [98, 97, 99],
    ("d", 1): [1, 2, 3],
    ("d", 2): [3, 4, 5],
}


def small_frame():
    rows = [
        {"instance": block, "technique": group, "run": k + 1, "cost": value}
        for (block, group), values in VALUES.items()
        for k, value in enumerate(values)
    ]
    return pd.DataFrame(rows).sample(frac=1, random_state=3)  # the order of the rows does not matter


def plain(value):
    """A DataFrame's NaN where the report has null."""
    return None if value is None or (isinstance(value, float) and math.isnan(value)) else value


def close(got, want):
    return got == pytest.approx(float(want), rel=1e-9, abs=1e-12)


# scipy warns of its own normal approximations, which are the figures compared.
@pytest.mark.filterwarnings("ignore::UserWarning")
def test_the_figures_are_scipys_on_a_small_frame():
    frame = small_frame()
    # A run without a value is left out.
    frame = pd.concat([frame, pd.DataFrame([{"instance": "a", "technique": 1, "run": 6, "cost": float("nan")}])])
    values = {key: list(map(float, v)) for key, v in VALUES.items()}
    got = varno.compare(frame)
    blocks = list(pd.unique(frame.instance))
    assert got["groups"] == [1, 2, 3] and got["blocks"] == blocks
    assert got["complete_blocks"] == [b for b in blocks if b != "d"]

    summary = got["summary"].set_index(["instance", "technique"])
    assert len(summary) == len(values)
    for key, v in values.items():
        row = summary.loc[key]
        assert row.runs == len(v)
        for column, want in [("mean", np.mean(v)), ("standard_deviation", np.std(v, ddof=1)),
                             ("median", np.median(v)), ("min", min(v)), ("max", max(v))]:
            assert close(row[column], want), (key, column)

    pairs = got["mann_whitney"]
    assert len(pairs) == 3 * 3 + 1
    for row in pairs.itertuples():
        want = stats.mannwhitneyu(values[(row.instance, row.first)], values[(row.instance, row.second)])
        assert row.not_made is None and close(row.u, want.statistic) and close(row.p_value, want.pvalue), row

    complete = got["complete_blocks"]
    means = np.array([[np.mean(values[(b, g)]) for g in (1, 2, 3)] for b in complete])
    ranks = np.mean([stats.rankdata(row) for row in means], axis=0)
    assert all(close(a, b) for a, b in zip(got["ranks"].mean_rank, ranks))
    assert list(got["ranks"].wins) == [sum(row[g] == row.min() for row in means) for g in range(3)]
    friedman = stats.friedmanchisquare(*means.T)
    assert got["friedman"]["not_made"] is None
    assert close(got["friedman"]["chi_square"], friedman.statistic)
    assert close(got["friedman"]["p_value"], friedman.pvalue)
    k, n = 3, len(complete)
    critical = stats.studentized_range.ppf(0.95, k, np.inf) / math.sqrt(2) * math.sqrt(k * (k + 1) / (6 * n))
    assert close(got["critical_difference"], critical) and got["critical_difference_not_made"] is None

    wilcoxon = got["wilcoxon"]
    assert [(r.first, r.second) for r in wilcoxon.itertuples()] == [(1, 2), (1, 3), (2, 3)]
    p_values = []
    for row in wilcoxon.itertuples():
        x, y = means[:, row.first - 1], means[:, row.second - 1]
        # The report's rule for the exact distribution (no zero difference, at most 50 pairs),
        # which scipy's own default has changed across releases.
        method = "exact" if not (x == y).any() and len(x) <= 50 else "approx"
        want = stats.wilcoxon(x, y, method=method)
        assert close(row.statistic, want.statistic) and close(row.p_value, want.pvalue), row
        p_values.append(want.pvalue)
    order = np.argsort(p_values, kind="stable")
    holm, running = [0.0] * 3, 0.0
    for rank, at in enumerate(order):
        running = max(running, min(1.0, (3 - rank) * p_values[at]))
        holm[at] = running
    assert all(close(a, b) for a, b in zip(wilcoxon.p_value_holm, holm))


def test_other_columns_and_tests_that_cannot_be_made():
    frame = small_frame().rename(columns={"cost": "gap", "technique": "method", "instance": "set"})
    two = frame[frame.method != 3]
    got = varno.compare(two, value="gap", by="method", blocks="set", alpha=0.1)
    assert list(got["summary"].columns[:2]) == ["set", "method"]
    assert got["friedman"] == {"chi_square": None, "p_value": None, "not_made": "needs three method values or more"}
    assert got["critical_difference"] is not None

    one_block = frame[frame.set == "a"]
    got = varno.compare(one_block, value="gap", by="method", blocks="set")
    assert got["critical_difference"] is None
    assert got["critical_difference_not_made"] == "needs two set values or more with every method"
    assert set(got["wilcoxon"].not_made) == {"needs two set values or more with every method"}
    # Every value of both equal: no Mann-Whitney test.
    equal = pd.DataFrame({"instance": ["x"] * 4, "technique": [1, 1, 2, 2], "cost": [3, 3, 3, 3]})
    pairs = varno.compare(equal)["mann_whitney"]
    assert pairs.not_made.tolist() == ["all values are equal"] and pairs.u.isna().all()
    with pytest.raises(KeyError, match="seconds"):
        varno.compare(equal, value="seconds")


def test_a_campaigns_runs_and_figures_are_the_reports(tmp_path):
    study = tmp_path / "study"

    def kit(*args):
        done = subprocess.run([str(VARNO_KIT), *args], capture_output=True, text=True, check=False)
        assert done.returncode == 0, done.stderr
        return done

    kit("campaign", "--dir", str(study), "--varno", str(VARNO), "--jobs", "2", "--techniques", "1,2,3",
        str(DATA / "P-n16-k8.vrp"), str(DATA / "A-n32-k5.vrp"), "--", "-U", "1", "-I", "4")
    kit("report", str(study))
    runs = varno.read_study(study)
    assert runs.equals(pd.read_csv(study / "runs.csv", dtype={"instance": str}))
    report = json.loads((study / "stats.json").read_text())
    # The optima proved beside the sample instances, as the report states them.
    assert runs.attrs["proved"] == {i["instance"]: i["proved"] for i in report["instances"]}
    assert runs.attrs["proved"]["A-n32-k5"] == {"optimal": True, "bound": 757.0, "cost": 757}
    # The study's provenance, as the campaign wrote it and the report repeats it.
    provenance = json.loads((study / "provenance.json").read_text())
    assert runs.attrs["provenance"] == provenance == report["provenance"]
    assert provenance["varno"]["version"].startswith("varno " + varno.__version__ + "\ncommit: ")
    (study / "provenance.json").unlink()
    assert varno.read_study(study).attrs["provenance"] is None

    got = varno.compare(runs)
    assert got["alpha"] == report["alpha"] and got["groups"] == report["techniques"]
    summary = got["summary"].set_index(["instance", "technique"])
    for instance in report["instances"]:
        for t in instance["techniques"]:
            row = summary.loc[(instance["instance"], t["technique"])]
            assert row.runs == t["runs"]
            for column in ("mean", "standard_deviation", "median", "min", "max"):
                assert plain(row[column]) == t[column], column
        pairs = got["mann_whitney"][got["mann_whitney"].instance == instance["instance"]]
        assert len(pairs) == len(instance["mann_whitney_u"])
        for row, test in zip(pairs.itertuples(), instance["mann_whitney_u"]):
            assert [row.first, row.second] == test["techniques"]
            assert (plain(row.u), plain(row.p_value), plain(row.not_made)) == (test.get("u"), test.get("p_value"),
                                                                         test.get("not_made"))

    comparison = report["comparison"]
    assert got["complete_blocks"] == comparison["instances"]
    for t in comparison["techniques"]:
        assert got["ranks"].loc[t["technique"]].mean_rank == t["mean_rank"]
        assert got["ranks"].loc[t["technique"]].wins == t["wins"]
    friedman = comparison["friedman"]
    assert (got["friedman"]["chi_square"], got["friedman"]["p_value"]) == (friedman.get("chi_square"),
                                                                         friedman.get("p_value"))
    assert got["critical_difference"] == comparison["nemenyi_critical_difference"]
    for row, test in zip(got["wilcoxon"].itertuples(), comparison["wilcoxon_signed_rank"], strict=True):
        assert [row.first, row.second] == test["techniques"]
        assert (plain(row.statistic), plain(row.p_value), plain(row.p_value_holm)) == (
            test.get("statistic"), test.get("p_value"), test.get("p_value_holm"))


def test_read_study_of_a_folder_that_is_no_campaign(tmp_path):
    with pytest.raises(varno.InputError):
        varno.read_study(tmp_path)
