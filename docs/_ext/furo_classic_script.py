"""The theme's script as a classic script, so that it runs from a page opened as a file.

Debian's furo ships its script unbundled: furo.js starts with ``import Gumshoe from
"./gumshoe-patched.js"`` but the page loads it as a classic script, where an import statement
is a syntax error, and a module script would be refused on a file:// page anyway. Gumshoe is a
UMD script that defines window.Gumshoe when loaded classically, so the theme's two files,
Gumshoe first and furo.js without its import line, make the one classic script the page loads.
"""

from pathlib import Path

IMPORT = 'import Gumshoe from "./gumshoe-patched.js";'


def combine(app, exception):
    if exception is not None or app.builder.format != "html":
        return
    scripts = Path(app.outdir) / "_static" / "scripts"
    furo = (scripts / "furo.js").read_text()
    if IMPORT not in furo:
        return  # a bundled furo.js (furo from PyPI) needs nothing
    gumshoe = (scripts / "gumshoe-patched.js").read_text()
    (scripts / "furo.js").write_text(gumshoe + "\n" + furo.replace(IMPORT, "", 1))


def setup(app):
    app.connect("build-finished", combine)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
