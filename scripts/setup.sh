#!/usr/bin/env bash
# Installs what building and running varno needs, on Debian or Ubuntu, and
# with options what varno-kit and the tests need too; nothing when everything
# is already there. The package lists are refreshed only when something has to
# be installed.
#
# usage: scripts/setup.sh [--kit] [--test] [--bench] [--clang] [--aarch64]
set -euo pipefail

# The solver alone: the compiler and CMake; OpenSSL's libcrypto digests the
# checkpoints and libzstd compresses them (found through pkg-config).
packages=(g++ cmake make pkg-config libssl-dev libzstd-dev)

# varno-kit: CLI11 reads its command line, nlohmann-json writes the study
# report's stats.json and Boost.Math (all three header only) gives the
# report's distributions; GNU parallel runs the jobs of a campaign, and
# rsync carries a --transfer campaign's files to its hosts and back.
kit=(libcli11-dev nlohmann-json3-dev libboost-math-dev parallel rsync)

# The tests, on top of the kit: GoogleTest and GoogleMock's matchers; xmllint
# checks the SVG files; Slurm and munge make the one-node cluster of the
# campaign's Slurm tests (scripts/slurm_cluster.sh); the report's tests check
# the figures against scipy, open the page in a headless Chromium and compile
# results.tex (pdflatex from texlive-latex-recommended). The Python module is built with
# pybind11 against python3-dev and its tests run under pytest, in a venv made
# with the system's packages (the CMake build installs the module into it, no
# package index), with numpy, pandas and tqdm as a user of the module has them,
# joblib and dask.distributed for its parallel tests. The pages (docs/) are built with
# Sphinx, MyST and nbsphinx in the furo theme; their notebooks run in an
# IPython kernel through nbclient, converted with pandoc, and plot with matplotlib.
test_tools=(libgtest-dev libgmock-dev libxml2-utils slurm-wlm munge python3-scipy chromium texlive-latex-recommended
    pybind11-dev python3-pybind11 python3-dev python3-pytest python3-venv python3-pip python3-setuptools
    python3-wheel python3-numpy python3-pandas python3-tqdm python3-nbclient python3-ipykernel python3-ipywidgets
    python3-sphinx python3-myst-parser python3-nbsphinx furo python3-nbconvert pandoc python3-matplotlib
    python3-joblib python3-dask python3-distributed)

for option in "$@"; do
    case "$option" in
        --kit) packages+=("${kit[@]}") ;;
        --test) packages+=("${kit[@]}" "${test_tools[@]}") ;;
        # GNU time reports the peak memory of the benchmarked invocations.
        --bench) packages+=(libbenchmark-dev time) ;;
        # The second compiler of scripts/check_compilers.sh, and the
        # libFuzzer and sanitizer runtimes of fuzz/run.sh.
        --clang) packages+=(clang-14 libclang-rt-14-dev) ;;
        # The cross build of scripts/check_aarch64.sh and the emulator that
        # runs it: the program's libraries for arm64, and the C++ runtime that
        # qemu-aarch64 -L / loads from the multiarch folders.
        --aarch64) packages+=(g++-aarch64-linux-gnu qemu-user libssl-dev:arm64 libzstd-dev:arm64 libstdc++6:arm64) ;;
        *) echo "unknown option $option (options: --kit --test --bench --clang --aarch64)" >&2 && exit 2 ;;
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

# An option given twice, or --kit with --test, names a package twice.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
as_root=()
if [[ "$(id -u)" != 0 ]]; then
    as_root=(sudo)
fi
# A library's arm64 and amd64 packages must have the same version: each
# arm64 one goes with its amd64 one, which apt then moves to that version in
# the same transaction instead of refusing the pair (libssl-dev gets security
# updates that an installed amd64 package may lag behind).
foreign=()
for p in "${missing[@]}"; do
    if [[ "$p" == *:arm64 ]]; then
        foreign+=("$p")
    fi
done
if ((${#foreign[@]} > 0)); then
    for p in "${foreign[@]}"; do
        missing+=("${p%:arm64}")
    done
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "${as_root[@]}" dpkg --add-architecture arm64
    fi
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
# --no-remove: apt stops rather than remove a package to make room (for
# instance an amd64 library that an arm64 one would not match).
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --no-remove "${missing[@]}"
