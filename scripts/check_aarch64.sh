#!/usr/bin/env bash
# The bytes of an aarch64 build: cross-builds varno for aarch64 (build-aarch64,
# toolchain cmake/aarch64.cmake), then runs the tests that pin the program's
# output, the golden files and the end-to-end runs (decimal coordinates
# among them), against that program under qemu-user. The test programs
# themselves are built for this machine (build-aarch64-tests) and run the
# emulated program wherever they run varno.
#
# usage: scripts/check_aarch64.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test --aarch64

cross=build-aarch64
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DVARNO_PYTHON=OFF -DVARNO_WERROR=ON >/dev/null
cmake --build "$cross" -j"${VARNO_JOBS:-2}" --target varno
if ! file -b "$cross/varno" | grep -q 'ARM aarch64'; then
    echo "$cross/varno is no aarch64 program: $(file -b "$cross/varno")" >&2
    exit 1
fi

# -L /: the emulated loader takes the arm64 libraries from this machine's
# multiarch folders. With -L /usr/aarch64-linux-gnu the cross toolchain's own
# loader meets the multiarch libc, and a threaded program hangs.
emulated="$PWD/$cross/varno-emulated"
cat > "$emulated" <<SCRIPT
#!/bin/sh
exec qemu-aarch64 -L / "$PWD/$cross/varno" "\$@"
SCRIPT
chmod +x "$emulated"

tests=build-aarch64-tests
cmake -S . -B "$tests" -DCMAKE_BUILD_TYPE=Release -DVARNO_PYTHON=OFF -DVARNO_WERROR=ON \
    -DVARNO_TEST_PROGRAM="$emulated" >/dev/null
cmake --build "$tests" -j"${VARNO_JOBS:-2}" --target golden_regression_test app_end_to_end_test
ctest --test-dir "$tests" -j"${VARNO_JOBS:-2}" --output-on-failure --no-tests=error -R '^(SampleInstances/Golden\.|EndToEnd)'
echo "aarch64: the same bytes as the golden files"
