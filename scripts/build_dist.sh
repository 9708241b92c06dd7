#!/usr/bin/env bash
# Packs the two programs, linked fully statically, into
# dist/varno-VERSION-linux-x86_64.tar.gz: they run on any x86-64 Linux,
# whatever its libraries. The programs link the libraries of a Release build
# folder (configured here when there is none), so after that build this costs
# two links.
#
# usage: scripts/build_dist.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
jobs="${JOBS:-2}"

version="$(sed -n 's/^version *= *"\([^"]*\)".*/\1/p' pyproject.toml | head -n 1)"
if [[ -z "$version" ]]; then
    echo "build_dist: pyproject.toml names no version" >&2
    exit 1
fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARNO_DOCS=OFF > /dev/null
fi
# The static C library warns of the name lookups that OpenSSL's archive
# carries and varno never makes; everything else the link says is shown.
cmake --build "$build" -j "$jobs" --target static_programs 2>&1 \
    | grep -v -e "statically linked applications requires at runtime" -e "libcrypto.a(.*): in function" || true
for program in varno varno-kit; do
    if [[ ! -x "$build/static/$program" ]]; then
        echo "build_dist: $build/static/$program was not built" >&2
        exit 1
    fi
    if readelf -d "$build/static/$program" | grep -q NEEDED; then
        echo "build_dist: $build/static/$program needs shared libraries" >&2
        exit 1
    fi
done

name="varno-$version-linux-x86_64"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
strip -o "$stage/$name/varno" "$build/static/varno"
strip -o "$stage/$name/varno-kit" "$build/static/varno-kit"
cp LICENSE README.md "$stage/$name/"
mkdir -p dist
# The same bytes for the same programs: no owner, no time of packing.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -C "$stage" -czf "dist/$name.tar.gz" "$name"
echo "dist/$name.tar.gz"
