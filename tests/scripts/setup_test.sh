#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get, sudo and id, so
# that nothing is installed: which packages it asks apt for, whether it
# refreshes the lists, when it goes through sudo, and what it refuses.
set -euo pipefail
setup="$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
# Every package counts as installed except those named in STUB_MISSING.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
package="${!#}"
for missing in $STUB_MISSING; do
    [[ "$missing" == "$package" ]] && exit 1
done
printf 'install ok installed'
STUB
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >> "$STUB_LOG"
STUB
# The foreign architectures are those in STUB_FOREIGN; adding one is logged.
cat > "$work/bin/dpkg" <<'STUB'
#!/usr/bin/env bash
case "$1" in
    --print-foreign-architectures) [[ -z "${STUB_FOREIGN:-}" ]] || printf '%s\n' $STUB_FOREIGN ;;
    *) echo "dpkg $*" >> "$STUB_LOG" ;;
esac
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo" >> "$STUB_LOG"
exec "$@"
STUB
cat > "$work/bin/id" <<'STUB'
#!/usr/bin/env bash
echo "$STUB_UID"
STUB
chmod +x "$work/bin/"*

failures=0
# check NAME UID "MISSING" "OPTIONS" EXIT "EXPECTED CALLS" (lines joined by |)
check() {
    local name="$1" uid="$2" missing="$3" options="$4" want_exit="$5" want_calls="$6"
    local log="$work/$name.log" code=0
    : > "$log"
    # shellcheck disable=SC2086 # the options are words
    STUB_MISSING="$missing" STUB_LOG="$log" STUB_UID="$uid" PATH="$work/bin:$PATH" \
        bash "$setup" $options > "$work/$name.out" 2> "$work/$name.err" || code=$?
    local calls
    calls="$(paste -sd '|' "$log")"
    if [[ "$code" != "$want_exit" || "$calls" != "$want_calls" ]]; then
        echo "FAILED $name: exit $code (expected $want_exit), calls '$calls' (expected '$want_calls')"
        cat "$work/$name.err"
        failures=$((failures + 1))
    fi
}

install='apt-get install -y --no-install-recommends --no-remove'
check nothing_missing 0 "" "--kit --test --bench --clang --aarch64" 0 ""
# The first command of the README: a test tool or a kit library that is
# missing is no reason to install anything.
check solver_alone_ignores_the_rest 0 "chromium texlive-latex-recommended slurm-wlm libgtest-dev libcli11-dev parallel" "" 0 ""
check solver_needs_zstd 0 "libzstd-dev chromium" "" 0 "apt-get update|$install libzstd-dev"
check kit_needs_parallel 0 "parallel chromium" "--kit" 0 "apt-get update|$install parallel"
check test_brings_the_kit_too 0 "parallel chromium python3-pytest" "--test" 0 "apt-get update|$install chromium parallel python3-pytest"
check kit_and_test_name_a_package_once 0 "parallel" "--kit --test" 0 "apt-get update|$install parallel"
check clang_alone 0 "clang-14 libgtest-dev" "--clang" 0 "apt-get update|$install clang-14"
# An arm64 library comes with its amd64 one, so that apt moves both to the
# same version; the architecture is added once.
check aarch64_adds_the_architecture 0 "qemu-user libssl-dev:arm64" "--aarch64" 0 \
    "dpkg --add-architecture arm64|apt-get update|$install libssl-dev libssl-dev:arm64 qemu-user"
STUB_FOREIGN=arm64 check aarch64_architecture_there 1000 "libzstd-dev:arm64" "--aarch64" 0 \
    "sudo|apt-get update|sudo|$install libzstd-dev libzstd-dev:arm64"
check through_sudo_when_not_root 1000 "make" "" 0 "sudo|apt-get update|sudo|$install make"
check unknown_option_refused 0 "make" "--tests" 2 ""
if ! grep -q "unknown option --tests" "$work/unknown_option_refused.err"; then
    echo "FAILED unknown_option_refused: no message naming the option"
    failures=$((failures + 1))
fi
if [[ -s "$work/nothing_missing.out" ]]; then
    echo "FAILED nothing_missing: printed $(cat "$work/nothing_missing.out")"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    exit 1
fi
echo "setup.sh: every case as expected"
