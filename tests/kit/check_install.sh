#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that both programs land
# in its bin/ folder, that nothing else is installed, and that the installed
# kit runs from an unrelated folder: no data files are needed at run time.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
installed="$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
if [[ "$installed" != "./bin/varno ./bin/varno-kit " ]]; then
    echo "installed: $installed (expected bin/varno and bin/varno-kit)"
    exit 1
fi
cd "$prefix"
"$prefix/bin/varno-kit" --help | grep -q "Usage: varno-kit"
"$prefix/bin/varno" --help > /dev/null
echo "install: bin/varno and bin/varno-kit under $prefix run"
