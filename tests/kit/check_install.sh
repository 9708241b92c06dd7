#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that both programs land
# in its bin/ folder and the README and the licence in its share/doc/varno/
# (and the pages, when the build made them), that nothing else is installed,
# and that the installed kit runs from an unrelated folder: no data files are
# needed at run time.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
installed="$(cd "$prefix" && find . -type f -not -path './share/doc/varno/html/*' | sort | tr '\n' ' ')"
expected="./bin/varno ./bin/varno-kit ./share/doc/varno/LICENSE ./share/doc/varno/README.md "
if [[ "$installed" != "$expected" ]]; then
    echo "installed: $installed (expected $expected)"
    exit 1
fi
if [[ -f "$build/docs/built.stamp" && ! -f "$prefix/share/doc/varno/html/index.html" ]]; then
    echo "installed: no share/doc/varno/html/index.html, though the build made the pages"
    exit 1
fi
cd "$prefix"
"$prefix/bin/varno-kit" --help | grep -q "Usage: varno-kit"
"$prefix/bin/varno" --help > /dev/null
echo "install: bin/varno and bin/varno-kit under $prefix run"
