"""Problem.from_vrplib: an instance as vrplib.read_instance gives it, made a Problem by from_data.

vrplib itself is not needed here: the dict it returns is read with plain indexing, so that numpy
arrays and lists serve alike."""

import os
import re

from ._varno import InputError, Problem, _shared_route_file


def _refused(message):
    return InputError(f"{message}.")


def _fleet(instance, name):
    """VEHICLES, else the COMMENT's "No of trucks: k", else the k of the name (the program's
    reader takes the last two)."""
    if instance.get("vehicles") is not None:
        return int(instance["vehicles"])
    comment = str(instance.get("comment", ""))
    found = re.search(r"No of trucks:\s*([0-9]+)", comment)
    if found:
        return int(found.group(1))
    found = re.findall(r"-k([0-9]+)", name)
    if found:
        return int(found[-1])
    raise _refused(
        f"the instance {name!r} gives no fleet (no VEHICLES, no trucks in its COMMENT, no -k in its name): "
        "pass vehicles="
    )


def _whole(value, what):
    number = float(value)
    if number != int(number):
        raise _refused(f"{what} {value!r} is not a whole number")
    return int(number)


def problem_from_vrplib(instance, shared_routes=None, vehicles=None):
    if not hasattr(instance, "get") or "dimension" not in instance:
        raise TypeError("instance: the dict that vrplib.read_instance returns")
    name = str(instance.get("name", "instance"))
    kind = str(instance.get("type", "CVRP")).upper()
    if kind != "CVRP":
        raise _refused(f"the instance is of type {kind}, not CVRP")
    weights = str(instance.get("edge_weight_type", "")).upper()
    if weights not in ("EUC_2D", "EXPLICIT"):
        raise _refused(f"the instance's EDGE_WEIGHT_TYPE is {weights or 'missing'}: EUC_2D or EXPLICIT are taken")
    dimension = int(instance["dimension"])
    depots = [int(d) for d in instance.get("depot", [0])]
    if depots != [0]:
        raise _refused(f"the depot must be node 1 alone, not {[d + 1 for d in depots]}")
    demands = [_whole(q, "demand") for q in instance["demand"]]
    if "node_coord" in instance:
        coordinates = [(float(x), float(y)) for x, y in instance["node_coord"]]
    elif weights == "EXPLICIT":
        coordinates = [(0.0, 0.0)] * dimension
    else:
        raise _refused("an EUC_2D instance without NODE_COORD_SECTION")
    distances = None
    if weights == "EXPLICIT":
        # Whole numbers are kept exactly; C++ says which entry is not one.
        distances = [[float(d) for d in row] for row in instance["edge_weight"]]
    fleet = _fleet(instance, name) if vehicles is None else vehicles

    residuals = None
    if shared_routes is None:
        routes = []
    elif isinstance(shared_routes, (str, bytes, os.PathLike)):
        routes, residuals = _shared_route_file(os.fsdecode(shared_routes), dimension)
    else:
        routes = [[int(c) for c in route] for route in shared_routes]
    return Problem.from_data(
        name,
        coordinates,
        demands,
        int(instance["capacity"]),
        fleet,
        routes,
        residuals=residuals,
        distances=distances,
    )
