"""What the tests of the pages share: where the built pages, the programs and the sources are."""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DOCS = ROOT / "docs"
BUILD = Path(os.environ.get("VARNO_BUILD_DIR", ROOT / "build"))
HTML = BUILD / "docs" / "html"
ARTEFACTS = BUILD / "test-artefacts"
