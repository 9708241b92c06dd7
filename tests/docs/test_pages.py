"""The built pages: every page the index lists is there, no internal link is broken, nothing is
loaded from the network, the API reference covers the stub, and the index and a tutorial render
in a headless Chromium."""

import ast
import os
import re
import shutil
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit

import pytest

from conftest import ARTEFACTS, DOCS, HTML, ROOT

if not (HTML / "index.html").is_file():
    pytest.skip(f"the pages are not built in {HTML}", allow_module_level=True)

PAGES = sorted(p for p in HTML.rglob("*.html") if not p.relative_to(HTML).parts[0].startswith("_"))


class Page(HTMLParser):
    """The ids, links and loaded resources of one HTML page."""

    def __init__(self, path):
        super().__init__()
        self.ids, self.links, self.loads, self.scripts = set(), [], [], []
        self.feed(path.read_text())

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        # What the browser fetches by itself on opening the page.
        for name in ("src", "data"):
            if name in attrs and tag in ("script", "img", "iframe", "object", "embed", "source", "video", "audio"):
                self.loads.append(attrs[name])
        if tag == "link" and "href" in attrs:
            self.loads.append(attrs["href"])
        if tag == "script":
            self.scripts.append(attrs.get("src", ""))


def parsed(path, cache={}):
    if path not in cache:
        cache[path] = Page(path)
    return cache[path]


def local(target):
    """Whether a link stays within the pages (no scheme, no host)."""
    parts = urlsplit(target)
    return not parts.scheme and not parts.netloc


def test_the_index_lists_every_page_and_each_is_built():
    index = parsed(HTML / "index.html")
    listed = {urlsplit(link).path for link in index.links if local(link) and urlsplit(link).path}
    sources = [p for p in DOCS.rglob("*") if p.suffix in (".md", ".ipynb") and "_build" not in p.parts
               and ".ipynb_checkpoints" not in p.parts and p.name != "index.md"]
    assert sources, "no pages found in docs/"
    for source in sources:
        page = source.relative_to(DOCS).with_suffix(".html").as_posix()
        assert page in listed, f"{page} is not listed in the index"
    for page in listed:
        assert (HTML / page).is_file(), f"the index links {page}, which was not built"


def test_no_internal_link_is_broken():
    broken = []
    for page in PAGES:
        for link in parsed(page).links + parsed(page).loads:
            if not local(link) or link.startswith(("data:", "mailto:")):
                continue
            parts = urlsplit(link)
            target = (page.parent / unquote(parts.path)).resolve() if parts.path else page
            if not target.exists():
                broken.append(f"{page.relative_to(HTML)}: {link} (no such file)")
            elif parts.fragment and target.suffix == ".html" and unquote(parts.fragment) not in parsed(target).ids:
                broken.append(f"{page.relative_to(HTML)}: {link} (no such anchor)")
    assert not broken, "\n".join(broken)


def test_no_page_loads_anything_from_the_network():
    for page in PAGES:
        found = parsed(page)
        outside = [load for load in found.loads if not local(load) and not load.startswith("data:")]
        assert not outside, f"{page.relative_to(HTML)} loads {outside}"
        # No formula and no widget on any page, so neither MathJax (not even Debian's copy on
        # this machine) nor require.js.
        assert not [s for s in found.scripts if "mathjax" in s.lower() or "require" in s.lower()], page


def stub_api():
    """{qualified name: [parameter names]} of every class, function and method of the stub."""
    tree = ast.parse((ROOT / "src" / "python" / "varno" / "_varno.pyi").read_text())
    api = {}

    def visit(body, prefix):
        for node in body:
            if isinstance(node, ast.ClassDef):
                api[prefix + node.name] = []
                visit(node.body, prefix + node.name + ".")
            elif isinstance(node, ast.FunctionDef) and not node.name.startswith("_"):
                arguments = node.args.posonlyargs + node.args.args + node.args.kwonlyargs
                api[prefix + node.name] = [a.arg for a in arguments if a.arg != "self"]

    visit(tree.body, "")
    return api


def test_the_api_reference_has_every_class_function_and_parameter_of_the_stub():
    text = (HTML / "api.html").read_text()
    missing = []
    for name, parameters in stub_api().items():
        entry = re.search(r'<dt class="sig sig-object py" id="varno\.' + re.escape(name) + r'">(.*?)</dt>\s*<dd>(.*?)</dd>',
                          text, re.S)
        if entry is None:
            missing.append(name)
            continue
        signature, body = entry.groups()
        for parameter in parameters:
            if f'<span class="pre">{parameter}</span>' not in signature:
                missing.append(f"{name}({parameter})")
        # The module's own docstring, not an empty entry.
        if not re.sub(r"<[^>]+>", "", body).strip():
            missing.append(f"{name}: no text")
    assert not missing, "missing from the API reference: " + ", ".join(missing)


CHROMIUM = shutil.which("chromium", path="/usr/bin")


@pytest.mark.skipif(CHROMIUM is None, reason="chromium is not installed (bash scripts/setup.sh --test)")
@pytest.mark.parametrize("page, screenshot, expected", [
    ("index.html", "docs-index.png", ["What it solves", "Getting started", "Python"]),
    ("tutorials/solve-a-sample.html", "docs-tutorial.png", ["seed  1: cost", "route loads", "<svg"]),
])
def test_the_page_renders_in_chromium_without_fetching_anything(tmp_path, page, screenshot, expected):
    url = (HTML / page).as_uri()
    # Every name resolves to nothing, so that a fetch fails rather than leaves the machine;
    # the net log shows any the page tried.
    browser = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--host-resolver-rules=MAP * ~NOTFOUND", "--enable-logging=stderr", "--v=0",
               "--window-size=1200,1600", f"--user-data-dir={tmp_path / 'profile'}"]
    env = {**os.environ, "HOME": str(tmp_path)}
    dom = subprocess.run(browser + ["--dump-dom", url], capture_output=True, text=True, env=env, timeout=120)
    assert dom.returncode == 0, dom.stderr
    for text in expected:
        assert text in dom.stdout, text
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    shot, net_log = ARTEFACTS / screenshot, tmp_path / "net-log.json"
    taken = subprocess.run(browser + [f"--log-net-log={net_log}", f"--screenshot={shot}", url],
                           capture_output=True, text=True, env=env, timeout=120)
    assert taken.returncode == 0, taken.stderr
    for log in (dom.stderr, taken.stderr):
        assert "Uncaught" not in log, log
        assert "CONSOLE" not in log, log
    checks = [sys.executable, str(ROOT / "tests" / "kit" / "report" / "page_checks.py")]
    requests = subprocess.run(checks + ["netlog", str(net_log)], capture_output=True, text=True, check=True).stdout
    for line in requests.splitlines():
        assert line.startswith(HTML.resolve().as_uri() + "/"), f"the page requested {line}"
    # Not blank: ink on a good share of the picture, in many colours.
    ink, colours = subprocess.run(checks + ["ink", str(shot)], capture_output=True, text=True,
                                  check=True).stdout.split()
    assert float(ink) > 0.02 and int(colours) > 50, (ink, colours)
