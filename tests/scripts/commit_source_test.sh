#!/usr/bin/env bash
# The commit that --version names, as cmake/commit_source.cmake finds it: a
# checkout's HEAD, +dirty with a tracked file changed (an untracked one is
# no change), unknown for sources that are no checkout of their own (a
# tarball unpacked in some repository's folder), the one given at configure
# time above all; and the file rewritten only when its text changes, so that
# a build after no commit recompiles nothing.
# Usage: commit_source_test.sh SOURCE_DIR CMAKE
set -euo pipefail
source_dir="$1"
cmake="$2"
command -v git > /dev/null || { echo "git is not installed"; exit 77; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_SYSTEM=/dev/null HOME="$scratch"

status=0
commit_of() {  # folder [given]
    "$cmake" -DSOURCE_DIR="$1" -DOUTPUT="$scratch/commit.cpp" -DGIVEN_COMMIT="${2:-}" \
        -P "$source_dir/cmake/commit_source.cmake"
    sed -n 's/.*return "\(.*\)";.*/\1/p' "$scratch/commit.cpp"
}
expect() {  # what got wanted
    if [[ "$2" != "$3" ]]; then
        echo "$1: got '$2', wanted '$3'"
        status=1
    fi
}

repo="$scratch/repo"
mkdir -p "$repo/sub"
expect "no checkout" "$(commit_of "$repo")" unknown
git -C "$repo" init -q
echo a > "$repo/file"
git -C "$repo" add file
git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m one
head="$(git -C "$repo" rev-parse HEAD)"
expect "clean checkout" "$(commit_of "$repo")" "$head"
expect "folder inside a checkout" "$(commit_of "$repo/sub")" unknown
echo b > "$repo/untracked"
expect "untracked file" "$(commit_of "$repo")" "$head"
touch -d '2000-01-01' "$scratch/commit.cpp"
commit_of "$repo" > /dev/null
expect "unchanged text keeps the file" "$(find "$scratch/commit.cpp" -newermt 2001-01-01)" ""
echo c > "$repo/file"
expect "changed tracked file" "$(commit_of "$repo")" "$head+dirty"
expect "given commit" "$(commit_of "$repo" 0123abc)" 0123abc
exit $status
