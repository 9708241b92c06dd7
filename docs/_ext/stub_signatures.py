"""Signatures for the API reference from the stub varno/_varno.pyi.

The compiled module's docstrings say what everything does; its own signatures, as pybind11
writes them, name C++-side types (``object``, ``varno._varno.Problem``). The stub names the types a
user passes, and tests/python/test_stub.py keeps it true to the module, so the reference shows
the stub's signature with the module's docstring.
"""

import ast
from pathlib import Path

from sphinx.ext.autodoc import PropertyDocumenter

STUB = Path(__file__).resolve().parents[2] / "src" / "python" / "varno" / "_varno.pyi"


def _signatures(tree):
    """{qualified name: (arguments, return annotation)} of every function and method of the stub."""
    found = {}

    def visit(body, prefix):
        for node in body:
            if isinstance(node, ast.ClassDef):
                visit(node.body, prefix + node.name + ".")
            elif isinstance(node, ast.FunctionDef):
                decorators = {ast.unparse(d) for d in node.decorator_list}
                arguments = node.args
                if "staticmethod" not in decorators and arguments.args and arguments.args[0].arg == "self":
                    arguments = ast.arguments(
                        posonlyargs=arguments.posonlyargs, args=arguments.args[1:], vararg=arguments.vararg,
                        kwonlyargs=arguments.kwonlyargs, kw_defaults=arguments.kw_defaults,
                        kwarg=arguments.kwarg, defaults=arguments.defaults)
                returns = ast.unparse(node.returns) if node.returns is not None else None
                found[prefix + node.name] = ("(" + ast.unparse(arguments) + ")", returns, "property" in decorators)

    visit(tree.body, "")
    return found


def setup(app):
    signatures = _signatures(ast.parse(STUB.read_text()))
    # The stub's private alias reads better spelled out.
    spelled = {"_Path": "str | os.PathLike[str]"}

    def respell(text):
        for alias, meaning in spelled.items():
            text = text.replace(alias, meaning)
        return text

    def process(app, what, name, obj, options, signature, return_annotation):
        short = name[len("varno."):] if name.startswith("varno.") else name
        if short not in signatures or what not in ("function", "method", "property"):
            return None
        arguments, returns, is_property = signatures[short]
        if is_property:
            return None
        return respell(arguments), respell(returns) if returns else None

    class StubPropertyDocumenter(PropertyDocumenter):
        """A property with the type its stub gives it."""

        priority = PropertyDocumenter.priority + 1

        def add_directive_header(self, sig):
            super().add_directive_header(sig)
            short = self.fullname[len("varno."):]
            if short in signatures and signatures[short][1]:
                self.add_line("   :type: " + respell(signatures[short][1]), self.get_sourcename())

    app.connect("autodoc-process-signature", process)
    app.add_autodocumenter(StubPropertyDocumenter, override=True)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
