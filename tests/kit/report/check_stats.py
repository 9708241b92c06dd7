"""Recomputes every figure of a report's stats.json from its runs.csv with
numpy and scipy.stats (their defaults), and names each figure that differs by
more than 1e-9 relative, or a test made or left out where scipy would not.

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
        if t["runs"] != len(c):
            errors.append(f"{where}: runs {t['runs']}, runs.csv {len(c)}")
        close(f"{where} mean", t["mean"], np.mean(c))
        close(f"{where} sd", t["standard_deviation"], np.std(c, ddof=1) if len(c) > 1 else None)
        close(f"{where} median", t["median"], np.median(c))
        close(f"{where} min", t["min"], np.min(c))
        close(f"{where} max", t["max"], np.max(c))
        close(f"{where} mean seconds", t["mean_seconds"], np.mean(seconds[(name, t["technique"])]))
        gap = (lambda v: 100.0 * (v - bks) / bks) if bks else (lambda v: None)
        close(f"{where} gap best", t["gap_best_percent"], gap(np.min(c)))
        close(f"{where} gap mean", t["gap_mean_percent"], gap(np.mean(c)))
    pairs = list(itertools.combinations(present, 2))
    if [tuple(p["techniques"]) for p in inst["mann_whitney_u"]] != pairs:
        errors.append(f"{name}: Mann-Whitney pairs {inst['mann_whitney_u']}, expected {pairs}")
        continue
    for test in inst["mann_whitney_u"]:
        a, b = test["techniques"]
        x, y = costs[(name, a)], costs[(name, b)]
        where = f"{name} Mann-Whitney {a}-{b}"
        if "not_made" in test:
            if len(set(x + y)) != 1:
                errors.append(f"{where}: not made ({test['not_made']}) though the values differ")
            continue
        res = stats.mannwhitneyu(x, y)
        close(f"{where} U", test["u"], res.statistic)
        close(f"{where} p", test["p_value"], res.pvalue)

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

friedman = comparison["friedman"]
if k >= 3 and n >= 2 and not all(len(set(row)) == 1 for row in means):
    res = stats.friedmanchisquare(*means.T)
    if "not_made" in friedman:
        errors.append(f"Friedman not made ({friedman['not_made']}), scipy gives {res}")
    else:
        close("Friedman chi-square", friedman["chi_square"], res.statistic)
        close("Friedman p", friedman["p_value"], res.pvalue)
elif "not_made" not in friedman:
    errors.append(f"Friedman made where it cannot be: {friedman}")

cd = comparison["nemenyi_critical_difference"]
if k >= 2 and n >= 2:
    q = stats.studentized_range.ppf(1 - report["alpha"], k, np.inf) / math.sqrt(2)
    close("Nemenyi critical difference", cd if not isinstance(cd, dict) else None, q * math.sqrt(k * (k + 1) / (6.0 * n)))
elif not isinstance(cd, dict):
    errors.append(f"critical difference {cd} where it cannot be made")

made, p_values = [], []
for test in comparison["wilcoxon_signed_rank"]:
    a, b = test["techniques"]
    x, y = means[:, techniques.index(a)], means[:, techniques.index(b)]
    where = f"Wilcoxon {a}-{b}"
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
    close(f"Wilcoxon {made[index]['techniques']} Holm p", made[index]["p_value_holm"], running)

for error in errors:
    print(error)
sys.exit(1 if errors else 0)
