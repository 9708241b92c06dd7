#!/usr/bin/env bash
# Makes the source package in OUTDIR with the commit it comes from written
# into it (cmake/source_commit.txt), so that a wheel or a program built from
# the package alone still names that commit in --version and in a study's
# provenance. The stamp lives only while the package is made.
#
# usage: scripts/make_sdist.sh OUTDIR PYTHON   (PYTHON: one with build installed)
set -euo pipefail
cd "$(dirname "$0")/.."
outdir="$1"
python="$2"
stamp=cmake/source_commit.txt
[[ ! -e "$stamp" ]] || { echo "make_sdist: $stamp exists already; remove it first" >&2; exit 1; }
commit="$(git rev-parse --verify HEAD)"
[[ -z "$(git status --porcelain --untracked-files=no)" ]] || commit+="+dirty"
trap 'rm -f "$stamp"' EXIT
printf '%s\n' "$commit" > "$stamp"
"$python" -m build --sdist --outdir "$outdir" .
