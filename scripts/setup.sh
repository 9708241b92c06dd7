#!/usr/bin/env bash
# Installs what building and testing need, on Debian or Ubuntu, and nothing
# when everything is already there. The package lists are refreshed only when
# something has to be installed.
set -euo pipefail

# GNU parallel runs the jobs of varno-kit campaign (and its tests).
packages=(g++ cmake make libgtest-dev libcli11-dev libxml2-utils parallel)
if [[ "${1:-}" == "--bench" ]]; then
    # GNU time reports the peak memory of the benchmarked invocations.
    packages+=(libbenchmark-dev time)
fi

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
