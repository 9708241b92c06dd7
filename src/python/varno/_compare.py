"""The statistics of varno-kit report for a DataFrame of runs, and a campaign's runs as a DataFrame.

The figures come from the kit's own code in the compiled module; this side only groups the frame
and makes DataFrames of what comes back. pandas is imported when a function is called.
"""

from __future__ import annotations

import io
import json
import os
from typing import Any, Dict, Union

from . import _varno
from ._optional import require


def _plain(value: Any) -> Any:
    """A numpy scalar as the Python value it holds, so that the labels print and compare plainly."""
    return value.item() if hasattr(value, "item") else value


def compare(
    frame: Any,
    value: str = "cost",
    by: str = "technique",
    blocks: str = "instance",
    alpha: float = 0.05,
) -> Dict[str, Any]:
    """The statistics of varno-kit report for the runs in frame, computed by the kit's own code.

    frame holds one row per run (Result.to_dataframe(), read_study(), or any DataFrame with the
    three columns named): value the figure compared (lower is better: rank 1 is the lowest), by
    the groups compared (the techniques), blocks what they are compared on (the instances). Rows
    whose value is missing are left out. Groups are sorted, blocks keep the order they first
    appear in. Returns a dict:

    - "alpha", "groups" (the by values), "blocks" (the blocks values), "complete_blocks" (those
      every group has, which the comparison is made on);
    - "summary": a DataFrame per block and group: runs, mean, standard_deviation (n - 1; none
      with one run), median, min, max;
    - "mann_whitney": per block, every pair of its groups: u (of the first), p_value, not_made
      (why the test was not made, else None);
    - "ranks": a DataFrame per group of mean_rank (of its mean over the complete blocks) and wins
      (complete blocks where its mean is the lowest, ties counting for each);
    - "friedman": {"chi_square", "p_value", "not_made"} on the means of the complete blocks;
    - "critical_difference": Nemenyi's critical difference of mean ranks at alpha, or None with
      "critical_difference_not_made" saying why;
    - "wilcoxon": every pair of groups on their means over the complete blocks: statistic,
      p_value, p_value_holm (Holm-adjusted over the tests made), not_made.

    On a campaign's runs with the default columns these are the figures of the report's
    stats.json. A column that frame lacks raises KeyError.
    """
    pd = require("pandas", "varno.compare")

    for column in (value, by, blocks):
        if column not in frame.columns:
            raise KeyError(f"frame has no column {column!r}")
    data = frame[[blocks, by, value]]
    data = data[data[value].notna()]
    block_names = [_plain(b) for b in pd.unique(data[blocks])]
    groups = sorted(_plain(g) for g in pd.unique(data[by]))
    values: Dict[Any, list] = {}
    for block, group, x in zip(data[blocks], data[by], data[value]):
        values.setdefault((_plain(block), _plain(group)), []).append(float(x))
    cells = [[values.get((b, g), []) for g in groups] for b in block_names]
    made = _varno._compare(cells, alpha, by, blocks)

    summary = pd.DataFrame(made["summary"], columns=["block", "group", "runs", "mean", "standard_deviation",
                                                     "median", "min", "max"])
    summary.insert(0, blocks, [block_names[b] for b in summary.pop("block")])
    summary.insert(1, by, [groups[g] for g in summary.pop("group")])
    mann_whitney = pd.DataFrame(made["mann_whitney"], columns=["block", "first", "second", "u", "p_value",
                                                               "not_made"])
    mann_whitney.insert(0, blocks, [block_names[b] for b in mann_whitney.pop("block")])
    wilcoxon = pd.DataFrame(made["wilcoxon"], columns=["first", "second", "statistic", "p_value", "p_value_holm",
                                                       "not_made"])
    for pairs in (mann_whitney, wilcoxon):
        pairs["first"] = [groups[g] for g in pairs["first"]]
        pairs["second"] = [groups[g] for g in pairs["second"]]
    ranks = pd.DataFrame(
        {"mean_rank": made["mean_rank"] if made["mean_rank"] is not None else [None] * len(groups),
         "wins": made["wins"]},
        index=pd.Index(groups, name=by),
    )
    return {
        "alpha": alpha,
        "groups": groups,
        "blocks": block_names,
        "complete_blocks": [block_names[b] for b in made["complete_blocks"]],
        "summary": summary,
        "mann_whitney": mann_whitney,
        "ranks": ranks,
        "friedman": dict(made["friedman"]),
        "critical_difference": made["critical_difference"],
        "critical_difference_not_made": made["critical_difference_not_made"],
        "wilcoxon": wilcoxon,
    }


def read_study(folder: Union[str, "os.PathLike[str]"]) -> Any:
    """A campaign folder's runs as a DataFrame: the rows varno-kit report writes to its runs.csv
    (instance, technique, run, cost, seconds, generations, feasible), read by the kit's own study
    reader, which checks every finished job's runs against its summary line. attrs["proved"] holds,
    by instance, what varno-exact proved beside it (NAME.opt, as the report states it): a dict of
    "optimal", "bound" (the optimum, or a lower bound) and "cost". A folder that is no campaign, or
    holds no finished job, raises InputError with the kit's message.

    The frame's attrs["provenance"] is the study's provenance.json as a dict (the varno that ran
    it, with its --version text, the host, the jobs' options, the inputs' SHA-256), the block that
    stats.json repeats; None for a folder of a campaign that recorded none."""
    pd = require("pandas", "varno.read_study")

    path = os.fspath(folder)
    frame = pd.read_csv(io.StringIO(_varno._runs_csv(path)), dtype={"instance": str})
    # What varno-exact proved beside the instances, as the report states it.
    frame.attrs["proved"] = _varno._proved_values(path)
    provenance = os.path.join(path, "provenance.json")
    if os.path.lexists(provenance):
        with open(provenance, encoding="utf-8") as f:
            frame.attrs["provenance"] = json.load(f)
    else:
        frame.attrs["provenance"] = None
    return frame
