"""The pages of varno, built with Debian's Sphinx, MyST and nbsphinx.

Everything the pages need ships with them: the theme's files, the pictures and the notebooks'
outputs. Nothing is fetched while building, and a page read offline loads nothing from the
network (no MathJax, no require.js: the pages hold no formulas and no widgets).
"""

import os
import sys

project = "varno"
author = "the varno developers"
copyright = "the varno developers"

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "_ext"))
extensions = ["myst_parser", "nbsphinx", "sphinx.ext.autodoc", "stub_signatures"]
source_suffix = {".md": "markdown"}
root_doc = "index"
exclude_patterns = ["_build", "**.ipynb_checkpoints", "*.png.txt"]

# The module is imported from the build folder (PYTHONPATH set by the build);
# a page of the API reference that cannot import it is an error, not a blank.
autodoc_typehints = "signature"
autodoc_member_order = "bysource"
autodoc_class_signature = "separated"

# Headings down to ### get anchors, so that pages can link to each other's sections.
myst_heading_anchors = 3

# The notebooks run on every build, their outputs and plots go into the pages;
# one that raises fails the build.
nbsphinx_execute = "always"
nbsphinx_allow_errors = False
nbsphinx_timeout = 300
nbsphinx_kernel_name = "python3"
nbsphinx_assume_equations = False
nbsphinx_requirejs_path = ""
nbsphinx_widgets_path = ""
# The notebooks open files of the project folder (data/) by relative paths.
nbsphinx_execute_arguments = ["--InlineBackend.figure_formats={'svg'}"]

# MathJax would be fetched from a CDN by default; Debian's copy (libjs-mathjax) is loaded instead
# by a page with a formula, and no page has one (a test checks that none loads it).
mathjax_path = "file:///usr/share/javascript/mathjax/MathJax.js?config=TeX-AMS-MML_HTMLorMML"

html_theme = "furo"
html_title = "varno"
html_static_path = []
html_show_sourcelink = False
html_copy_source = False
# The theme's search works offline; the pages' last-updated stamps would make
# two builds of the same sources differ.
html_last_updated_fmt = None
