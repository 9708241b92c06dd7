"""Recomputes every figure of a report's stats.json from its runs.csv with
numpy and scipy.stats (their defaults), and names each figure that differs by
more than 1e-9 relative, or a test made or left out where scipy would not.
The statistics on the primal integral are recomputed from runs.csv's
primal_integral column (the report makes them on the printed values); where
the folder is a campaign, that column is recomputed from the jobs' trace
files first, to the 1e-6 it is printed with.

Usage: /usr/bin/python3 check_stats.py FOLDER  (exit 0: all agree)
"""
import csv
import itertools
import json
import math
import sys
import warnings

import numpy as np
from scipy import stats

warnings.simplefilter("ignore")
folder = sys.argv[1]
with open(f"{folder}/runs.csv", newline="") as f:
    rows = list(csv.DictReader(f))
with open(f"{folder}/stats.json") as f:
    report = json.load(f)
errors = []


def close(where, got, want):
    if want is None or got is None:
        if got is not want:
            errors.append(f"{where}: stats.json {got!r}, scipy {want!r}")
        return
    want = float(want)
    if abs(got - want) > 1e-9 * abs(want) and not (want == 0 and abs(got) < 1e-12):
        errors.append(f"{where}: stats.json {got!r}, scipy {want!r}")


def check_summary(where, t, v):
    """A technique's figures on an instance (runs, mean, sd, median, min,
    max) against numpy's on its per-run values v."""
    if t["runs"] != len(v):
        errors.append(f"{where}: runs {t['runs']}, runs.csv {len(v)}")
    close(f"{where} mean", t["mean"], np.mean(v))
    close(f"{where} sd", t["standard_deviation"], np.std(v, ddof=1) if len(v) > 1 else None)
    close(f"{where} median", t["median"], np.median(v))
    close(f"{where} min", t["min"], np.min(v))
    close(f"{where} max", t["max"], np.max(v))


def check_mann_whitney(prefix, name, tests, values):
    """An instance's Mann-Whitney U tests against scipy's on the two
    techniques' per-run values."""
    for test in tests:
        a, b = test["techniques"]
        x, y = values[(name, a)], values[(name, b)]
        where = f"{prefix}{name} Mann-Whitney {a}-{b}"
        if "not_made" in test:
            if len(set(x + y)) != 1:
                errors.append(f"{where}: not made ({test['not_made']}) though the values differ")
            continue
        res = stats.mannwhitneyu(x, y)
        close(f"{where} U", test["u"], res.statistic)
        close(f"{where} p", test["p_value"], res.pvalue)


def check_ranking(c, m, n, prefix, cd_name):
    """The tests over instances of a comparison block against scipy's on the
    n x k per-instance values m: Friedman's, Nemenyi's critical difference,
    and the Wilcoxon signed-rank tests with Holm's step-down adjustment."""
    friedman = c["friedman"]
    if k >= 3 and n >= 2 and not all(len(set(row)) == 1 for row in m):
        res = stats.friedmanchisquare(*m.T)
        if "not_made" in friedman:
            errors.append(f"{prefix}Friedman not made ({friedman['not_made']}), scipy gives {res}")
        else:
            close(f"{prefix}Friedman chi-square", friedman["chi_square"], res.statistic)
            close(f"{prefix}Friedman p", friedman["p_value"], res.pvalue)
    elif "not_made" not in friedman:
        errors.append(f"{prefix}Friedman made where it cannot be: {friedman}")
    cd = c["nemenyi_critical_difference"]
    if k >= 2 and n >= 2:
        q = stats.studentized_range.ppf(1 - report["alpha"], k, np.inf) / math.sqrt(2)
        close(cd_name, cd if not isinstance(cd, dict) else None, q * math.sqrt(k * (k + 1) / (6.0 * n)))
    elif not isinstance(cd, dict):
        errors.append(f"{prefix}critical difference {cd} where it cannot be made")
    made, p_values = [], []
    for test in c["wilcoxon_signed_rank"]:
        a, b = test["techniques"]
        x, y = m[:, techniques.index(a)], m[:, techniques.index(b)]
        where = f"{prefix}Wilcoxon {a}-{b}"
        try:
            res = stats.wilcoxon(x, y) if n >= 2 else None
        except ValueError:
            res = None
        if res is None:
            if "not_made" not in test:
                errors.append(f"{where}: made where scipy refuses or fewer than two instances")
            continue
        if "not_made" in test:
            errors.append(f"{where}: not made ({test['not_made']}), scipy gives {res}")
            continue
        close(f"{where} statistic", test["statistic"], res.statistic)
        close(f"{where} p", test["p_value"], res.pvalue)
        made.append(test)
        p_values.append(res.pvalue)
    # Holm's step-down adjustment, written out.
    order = np.argsort(p_values, kind="stable")
    running = 0.0
    for rank, index in enumerate(order):
        running = max(running, min(1.0, (len(p_values) - rank) * p_values[index]))
        close(f"{prefix}Wilcoxon {made[index]['techniques']} Holm p", made[index]["p_value_holm"], running)


costs, seconds = {}, {}
for row in rows:
    key = (row["instance"], int(row["technique"]))
    costs.setdefault(key, []).append(float(row["cost"]))
    seconds.setdefault(key, []).append(float(row["seconds"]))

techniques = report["techniques"]
best_known = {}
for inst in report["instances"]:
    name, bks = inst["instance"], inst["best_known"]
    best_known[name] = bks
    present = [t for t in techniques if (name, t) in costs]
    if [t["technique"] for t in inst["techniques"]] != present:
        errors.append(f"{name}: techniques {[t['technique'] for t in inst['techniques']]}, runs.csv has {present}")
        continue
    for t in inst["techniques"]:
        c = np.array(costs[(name, t["technique"])])
        where = f"{name} technique {t['technique']}"
        check_summary(where, t, c)
        close(f"{where} mean seconds", t["mean_seconds"], np.mean(seconds[(name, t["technique"])]))
        gap = (lambda v: 100.0 * (v - bks) / bks) if bks else (lambda v: None)
        close(f"{where} gap best", t["gap_best_percent"], gap(np.min(c)))
        close(f"{where} gap mean", t["gap_mean_percent"], gap(np.mean(c)))
    pairs = list(itertools.combinations(present, 2))
    if [tuple(p["techniques"]) for p in inst["mann_whitney_u"]] != pairs:
        errors.append(f"{name}: Mann-Whitney pairs {inst['mann_whitney_u']}, expected {pairs}")
        continue
    check_mann_whitney("", name, inst["mann_whitney_u"], costs)

comparison = report["comparison"]
names = [inst["instance"] for inst in report["instances"]]
complete = [n for n in names if all((n, t) in costs for t in techniques)]
if comparison["instances"] != complete:
    errors.append(f"comparison instances {comparison['instances']}, expected {complete}")
k, n = len(techniques), len(complete)
means = np.array([[np.mean(costs[(i, t)]) for t in techniques] for i in complete]).reshape(n, k)
ranks = np.array([stats.rankdata(row) for row in means]).reshape(n, k)
with_bks = [r for r, i in enumerate(complete) if best_known[i]]
for j, summary in enumerate(comparison["techniques"]):
    where = f"technique {techniques[j]}"
    close(f"{where} mean rank", summary["mean_rank"], ranks[:, j].mean() if n else None)
    wins = sum(1 for r in range(n) if means[r, j] == means[r].min())
    reached = sum(1 for r, i in enumerate(complete) if best_known[i] is not None and min(costs[(i, techniques[j])]) <= best_known[i])
    if (summary["wins"], summary["best_known_reached"]) != (wins, reached):
        errors.append(f"{where}: wins/reached {summary['wins']}/{summary['best_known_reached']}, expected {wins}/{reached}")
    gaps = [100.0 * (means[r, j] - best_known[complete[r]]) / best_known[complete[r]] for r in with_bks]
    close(f"{where} mean gap", summary["mean_gap_percent"], np.mean(gaps) if gaps else None)
    close(f"{where} mean seconds", summary["mean_seconds"],
          np.mean([np.mean(seconds[(i, techniques[j])]) for i in complete]) if n else None)

check_ranking(comparison, means, n, "", "Nemenyi critical difference")



def check_values(label, values, block):
    """The statistics stats.json makes on any per-run value."""
    present_names = [inst["instance"] for inst in block["instances"] if inst["techniques"]]
    for inst in block["instances"]:
        name = inst["instance"]
        present = [t for t in techniques if (name, t) in values]
        if [t["technique"] for t in inst["techniques"]] != present:
            errors.append(f"{label} {name}: techniques {[t['technique'] for t in inst['techniques']]}, runs.csv has {present}")
            continue
        for t in inst["techniques"]:
            v = np.array(values[(name, t["technique"])])
            check_summary(f"{label} {name} technique {t['technique']}", t, v)
        check_mann_whitney(f"{label} ", name, inst["mann_whitney_u"], values)
        pairs = list(itertools.combinations(present, 2))
        if [tuple(p["techniques"]) for p in inst["mann_whitney_u"]] != pairs:
            errors.append(f"{label} {name}: Mann-Whitney pairs, expected {pairs}")
    for name in {i for i, _ in values}:
        if name not in present_names:
            errors.append(f"{label}: {name} has values in runs.csv and none in stats.json")
    c = block["comparison"]
    complete = [n for n in names if all((n, t) in values for t in techniques)]
    if c["instances"] != complete:
        errors.append(f"{label} comparison instances {c['instances']}, expected {complete}")
    n = len(complete)
    # The tests over instances take the means as stats.json gives them
    # (checked above against numpy's): summed in another order, means that
    # tie in one differ in the last bit in the other, and a rank test turns
    # that into another statistic.
    given = {(inst["instance"], t["technique"]): t["mean"] for inst in block["instances"] for t in inst["techniques"]}
    m = np.array([[given.get((i, t), np.mean(values[(i, t)])) for t in techniques] for i in complete]).reshape(n, k)
    r = np.array([stats.rankdata(row) for row in m]).reshape(n, k)
    for j, summary in enumerate(c["techniques"]):
        close(f"{label} technique {techniques[j]} mean rank", summary["mean_rank"], r[:, j].mean() if n else None)
        wins = sum(1 for i in range(n) if m[i, j] == m[i].min())
        if summary["wins"] != wins:
            errors.append(f"{label} technique {techniques[j]}: wins {summary['wins']}, expected {wins}")
    check_ranking(c, m, n, f"{label} ", f"{label} critical difference")


def trace_integrals():
    """Each traced run's primal integral from the campaign's trace files:
    v(t) = min(1.1 R, the lowest feasible cost up to t), integrated over
    [0, T]; R per instance the lower of the best-known value and the lowest
    feasible cost of its traces, T the -L of the jobs' options or the
    longest run."""
    import glob
    import os
    traces = {}
    limit = 0
    for path in sorted(glob.glob(f"{folder}/jobs/*/output/*_trace.csv")):
        job = os.path.basename(os.path.dirname(os.path.dirname(path)))
        name, technique = job.rsplit("-c", 1)
        with open(path, newline="") as f:
            runs = {}
            for row in csv.DictReader(f):
                if row["event"] == "initial":
                    runs[int(row["run"])] = []
                runs[int(row["run"])].append((float(row["seconds"]), int(row["cost"]), row["feasible"] == "1"))
        traces[(name, int(technique))] = runs
        words = open(os.path.join(os.path.dirname(os.path.dirname(path)), "command.txt")).read().split()
        for a, b in zip(words, words[1:]):
            if a == "-L":
                limit = int(b)
    out = {}
    for name in {n for n, _ in traces}:
        keys = [key for key in traces if key[0] == name]
        feasible = [c for key in keys for run in traces[key].values() for _, c, ok in run if ok]
        candidates = feasible + ([best_known[name]] if best_known.get(name) is not None else [])
        if not candidates or min(candidates) <= 0:
            continue
        ref = min(candidates)
        horizon = limit or max(run[-1][0] for key in keys for run in traces[key].values())
        for key in keys:
            for number, run in traces[key].items():
                if horizon == 0:
                    v = min([1.1 * ref] + [c for s, c, ok in run if ok and s <= 0])
                    out[(key[0], key[1], number)] = 100 * (v / ref - 1)
                    continue
                t = np.array([0.0] + [s for s, _, _ in run] + [horizon])
                v = [1.1 * ref]
                for _, c, ok in run:
                    v.append(min(v[-1], c) if ok else v[-1])
                t = np.minimum(t, horizon)
                area = float(np.sum(np.diff(t) * np.array(v)))
                out[(key[0], key[1], number)] = 100 * (area / (horizon * ref) - 1)
    return out


if rows and "primal_integral" in rows[0]:
    integrals = {}
    recomputed = trace_integrals()
    for row in rows:
        if row["primal_integral"] == "":
            continue
        key = (row["instance"], int(row["technique"]))
        integrals.setdefault(key, []).append(float(row["primal_integral"]))
        whole = (row["instance"], int(row["technique"]), int(row["run"]))
        if recomputed and abs(recomputed.get(whole, math.inf) - float(row["primal_integral"])) > 1e-6:
            errors.append(f"{whole}: primal integral {row['primal_integral']}, from its trace {recomputed.get(whole)}")
    if recomputed and len(recomputed) != sum(len(v) for v in integrals.values()):
        errors.append(f"{len(recomputed)} traced runs, {sum(len(v) for v in integrals.values())} integrals in runs.csv")
    check_values("primal integral", integrals, report["primal_integral"])

for error in errors:
    print(error)
sys.exit(1 if errors else 0)
