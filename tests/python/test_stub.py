"""The stub _varno.pyi that editors read says what the compiled module has: the same names, and the
same parameters in the same order."""

import ast
import inspect
from pathlib import Path

import varno
from varno import _varno

STUB = Path(__file__).resolve().parents[2] / "src" / "python" / "varno" / "_varno.pyi"


def stub_tree():
    return ast.parse(STUB.read_text())


def public(names):
    return {name for name in names if not name.startswith("_")}


def stub_parameters(function):
    """The parameter names of a stub function, '*' where the keyword-only ones begin, self left out."""
    args = function.args
    names = [a.arg for a in args.args if a.arg != "self"]
    if args.kwonlyargs:
        names += ["*"] + [a.arg for a in args.kwonlyargs]
    return names


def module_parameters(function):
    """The same of a compiled function, from the signature line pybind11 puts first in its docstring."""
    line = function.__doc__.split("\n", 1)[0]
    inside = line[line.index("(") + 1 : line.rindex(") ->")]
    parts, depth, start = [], 0, 0
    for k, ch in enumerate(inside):
        depth += ch in "([{"
        depth -= ch in ")]}"
        if ch == "," and depth == 0:
            parts.append(inside[start:k])
            start = k + 1
    parts.append(inside[start:])
    names = [part.strip().split(":")[0].split("=")[0].strip() for part in parts if part.strip()]
    return [name for name in names if name != "self"]


def test_the_stub_names_what_the_module_has():
    tree = stub_tree()
    stub_names = {node.name for node in tree.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert stub_names == public(dir(_varno))
    # What the package adds in Python carries its signature in its own source (py.typed).
    written_in_python = set(varno.__all__) - stub_names
    assert stub_names <= set(varno.__all__)
    for name in written_in_python:
        function = getattr(varno, name)
        if isinstance(function, type):  # an exception of the package's own, documented in its source
            assert issubclass(function, Exception) and function.__module__.startswith("varno."), name
            assert inspect.getdoc(function), name
            continue
        assert inspect.isfunction(function) and not function.__module__.endswith("_varno"), name
        assert inspect.signature(function).return_annotation is not inspect.Signature.empty, name


def test_every_class_and_function_has_the_stubs_members_and_parameters():
    for node in stub_tree().body:
        if isinstance(node, ast.FunctionDef):
            assert stub_parameters(node) == module_parameters(getattr(_varno, node.name)), node.name
        if not isinstance(node, ast.ClassDef):
            continue
        cls = getattr(_varno, node.name)
        members = {item.name: item for item in node.body if isinstance(item, ast.FunctionDef)}
        if issubclass(cls, Exception):
            continue
        assert public(members) == public(vars(cls)), node.name
        # The protocols the stub names (len, indexing, iteration) are there too.
        for name in set(members) - public(members):
            assert name in vars(cls), f"{node.name}.{name}"
        for name in public(members):
            item = members[name]
            attribute = inspect.getattr_static(cls, name)
            is_property = any(isinstance(d, ast.Name) and d.id == "property" for d in item.decorator_list)
            assert isinstance(attribute, property) == is_property, f"{node.name}.{name}"
            if not is_property:
                assert stub_parameters(item) == module_parameters(getattr(cls, name)), f"{node.name}.{name}"


def test_help_shows_the_docstrings():
    for thing in (varno.Problem.read, varno.Problem.from_data, varno.solve, varno.evaluate, varno.Run.plot):
        assert len(inspect.getdoc(thing).split("\n")) > 2
    assert "seeds" in inspect.getdoc(varno.solve) and "output_dir" in inspect.getdoc(varno.solve)
    assert inspect.getdoc(varno.Run.levels)
    assert issubclass(varno.InputError, ValueError) and inspect.getdoc(varno.InputError)
