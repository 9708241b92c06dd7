"""The compiled module varno._varno: the program's readers, runs and evaluation."""

import os
from typing import Any, Callable, Iterator, Mapping, Optional, Sequence, Tuple, Union, overload

import pandas

_Path = Union[str, "os.PathLike[str]"]

class InputError(ValueError):
    """Bad input, with the program's message."""

class MissingFileError(FileNotFoundError, InputError):
    """A file to read that does not exist, as open reports it; also an InputError."""

class Problem:
    """A CVRP instance with its shared routes; node 0 is the depot."""

    @staticmethod
    def read(
        instance_path: _Path, shared_routes_path: Optional[_Path] = None, vehicles: Optional[int] = None
    ) -> Problem:
        """Read an instance file and its shared-route file with the program's own readers."""
    @staticmethod
    def from_data(
        name: str,
        coordinates: Sequence[Tuple[float, float]],
        demands: Sequence[int],
        capacity: int,
        vehicles: int,
        shared_routes: Sequence[Sequence[int]],
        *,
        residuals: Optional[Sequence[int]] = None,
        distances: Optional[Sequence[Sequence[float]]] = None,
    ) -> Problem:
        """The problem of the given values, as the program would read it from its two files."""
    @staticmethod
    def from_vrplib(
        instance: Mapping[str, Any],
        shared_routes: Union[_Path, Sequence[Sequence[int]], None] = None,
        vehicles: Optional[int] = None,
    ) -> Problem:
        """The problem of an instance as vrplib.read_instance gives it, through from_data."""
    @property
    def name(self) -> str:
        """The instance's name."""
    @property
    def dimension(self) -> int:
        """The number of nodes, the depot included."""
    @property
    def capacity(self) -> int:
        """The capacity of every vehicle and of every transfer car."""
    @property
    def vehicles(self) -> int:
        """The number of vehicle routes of every solution."""
    @property
    def demands(self) -> list[int]:
        """The demand of every node, the depot's first."""
    @property
    def coordinates(self) -> list[Tuple[float, float]]:
        """The (x, y) pair of every node, the depot's first."""
    @property
    def shared_routes(self) -> list[list[int]]:
        """The customers of every shared route."""
    @property
    def shared_residuals(self) -> list[int]:
        """The residual capacity of every shared route."""
    @property
    def transfer_car_cost(self) -> int:
        """The price of one transfer car."""
    def distance(self, i: int, j: int) -> int:
        """The distance between nodes i and j."""

class Run:
    """One seeded run: its best solution, its time and its levels."""

    @property
    def seed(self) -> int: ...
    @property
    def cost(self) -> int: ...
    @property
    def feasible(self) -> bool: ...
    @property
    def routes(self) -> list[list[int]]:
        """Every vehicle route of the best as the program prints it."""
    @property
    def paths(self) -> list[list[int]]:
        """Each vehicle's path without its transfer customers; routes with no path left out."""
    @property
    def route_distances(self) -> list[int]:
        """The length of every path of paths."""
    @property
    def route_loads(self) -> list[int]:
        """The load of every path of paths."""
    @property
    def transfer_customers(self) -> list[int]: ...
    @property
    def transfer_shared_routes(self) -> dict[int, int]:
        """Each transfer customer with the index of the shared route that carries it."""
    @property
    def transfer_cars(self) -> int: ...
    @property
    def seconds(self) -> float: ...
    @property
    def generations(self) -> int: ...
    @property
    def levels(self) -> list[int]:
        """The best cost at the end of each temperature level."""
    @property
    def level_generations(self) -> list[int]:
        """The generations made at the end of each temperature level."""
    @property
    def level_seconds(self) -> list[float]:
        """The seconds since the run began at the end of each temperature level."""
    @property
    def trace(self) -> list[tuple[int, float, int, bool]]:
        """The run's best over time: (generation, seconds, cost, feasible) rows."""
    def to_sol(self) -> str:
        """The best solution as a CVRPLIB solution, as varno-kit sol writes it."""
    def write_sol(self, path: _Path) -> None:
        """Write to_sol() to path, a new file."""
    def __str__(self) -> str:
        """The best as the program's solution block."""
    def plot(self, path: Optional[_Path] = None) -> str:
        """The SVG map of the best solution, as varno-kit plot draws it."""

class Result:
    """The runs of one solve, one per seed, in order."""

    @property
    def runs(self) -> list[Run]: ...
    @property
    def best(self) -> Run:
        """The run of the lowest cost (the first on a tie)."""
    @property
    def cost(self) -> int:
        """The cost of best."""
    def to_dataframe(self) -> pandas.DataFrame:
        """One row per run, with the columns of varno-kit's runs.csv."""
    def trace_frame(self) -> pandas.DataFrame:
        """Every run's trace rows, with the seed: seed, generation, seconds, cost, feasible."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> Run: ...
    @overload
    def __getitem__(self, index: slice) -> list[Run]: ...
    def __iter__(self) -> Iterator[Run]: ...

class Evaluation:
    """A solution priced with the solver's own objective."""

    @property
    def cost(self) -> int: ...
    @property
    def feasible(self) -> bool: ...
    @property
    def transfer_cars(self) -> int: ...
    @property
    def route_loads(self) -> list[int]: ...
    @property
    def route_distances(self) -> list[int]: ...
    @property
    def shared_transferred(self) -> list[int]:
        """The demand transferred through every shared route."""
    @property
    def shared_left(self) -> list[int]:
        """What is left of every shared route's residual; negative where the transfers exceed it."""
    @property
    def within_residuals(self) -> bool:
        """Whether every shared route's residual covers its transfers."""

class Status:
    """A run at one of its moments, as solve's callback is given it."""

    @property
    def seed(self) -> int: ...
    @property
    def generation(self) -> int: ...
    @property
    def level(self) -> int: ...
    @property
    def seconds(self) -> float: ...
    @property
    def best_cost(self) -> int: ...
    @property
    def feasible(self) -> bool: ...
    @property
    def level_end(self) -> bool: ...

def solve(
    problem: Problem,
    technique: int,
    *,
    seeds: Sequence[int] = range(1, 11),
    jobs: int = 0,
    start_temperature: float = 1.0,
    cooling_rate: float = 0.95,
    iterations: int = 110,
    stall_limit: int = 100,
    max_generations: int = 0,
    max_seconds: float = 0.0,
    progress: bool = False,
    output_dir: Optional[_Path] = None,
    callback: Optional[Callable[[Status], object]] = None,
) -> Result:
    """Run the program's runs of problem, one per seed, and return their Result."""

def evaluate(
    problem: Problem,
    routes: Sequence[Sequence[int]],
    transfer_customers: Union[Sequence[int], Mapping[int, int]] = (),
) -> Evaluation:
    """Price a solution with the solver's own evaluation."""

def read_solution(path: _Path) -> dict[str, Any]:
    """Read a CVRPLIB solution file: routes, cost, transfer_customers, transfer_cars."""
