#!/usr/bin/env bash
# Installs what building and testing need, on Debian or Ubuntu, and nothing
# when everything is already there. The package lists are refreshed only when
# something has to be installed.
set -euo pipefail

# GNU parallel runs the jobs of varno-kit campaign (and its tests); OpenSSL's
# libcrypto digests the checkpoints and libzstd compresses them (found through
# pkg-config); Slurm and munge make the one-node cluster of the campaign's
# Slurm tests (scripts/slurm_cluster.sh). varno-kit report writes stats.json
# with nlohmann-json and takes its distributions from Boost.Math (both header
# only); its tests check the figures against scipy (python3-scipy), open the
# page in a headless Chromium (chromium) and compile results.tex (pdflatex from
# texlive-latex-recommended).
packages=(g++ cmake make libgtest-dev libcli11-dev libxml2-utils parallel libssl-dev libzstd-dev pkg-config
    slurm-wlm munge nlohmann-json3-dev libboost-math-dev python3-scipy chromium texlive-latex-recommended)
for option in "$@"; do
    case "$option" in
        # GNU time reports the peak memory of the benchmarked invocations.
        --bench) packages+=(libbenchmark-dev time) ;;
        # The second compiler of scripts/check_compilers.sh, and the
        # libFuzzer and sanitizer runtimes of fuzz/run.sh.
        --clang) packages+=(clang-14 libclang-rt-14-dev) ;;
        *) echo "unknown option $option" >&2 && exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [[ "$(id -u)" != 0 ]]; then
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
