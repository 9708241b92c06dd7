# shellcheck shell=bash
# Shared by the benchmark scripts: building the solver at a git revision or
# from the working tree, timing one invocation in a scratch folder, and small
# statistics. Source it; it defines functions only.

# Installs the build tools and GNU time (for peak memory) when missing, and
# the kit's libraries: the revisions before the solver could be configured
# without them require them.
bench_setup() {
    local root="$1"
    bash "$root/scripts/setup.sh" --kit --bench >&2
}

# Builds the solver from the working tree in BUILD and prints the program's path.
bench_build_worktree() {
    local root="$1" build="$2"
    echo "Building the working tree in $build" >&2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null || return 1
    cmake --build "$build" -j2 --target varno > /dev/null || return 1
    echo "$build/varno"
}

# Builds the solver as it was at revision REV and prints the program's path.
# The program is kept under ${TMPDIR:-/tmp} by commit hash, so that a later
# call for the same commit uses it again; it is put in place by a rename once
# complete, so that an interrupted or concurrent build never leaves half a file.
bench_build_revision() {
    local root="$1" rev="$2"
    local hash
    if ! hash="$(git -C "$root" rev-parse --verify --quiet "$rev^{commit}")"; then
        echo "Unknown revision: $rev" >&2
        return 1
    fi
    local cache="${TMPDIR:-/tmp}/varno-bench-builds"
    local program="$cache/$hash/varno"
    if [[ -x "$program" ]]; then
        echo "Using the cached build of ${hash:0:10} ($program)" >&2
        echo "$program"
        return 0
    fi
    echo "Building ${hash:0:10} (once; kept in $cache/$hash)" >&2
    local work
    mkdir -p "$cache/$hash" && work="$(mktemp -d "$cache/build.XXXXXX")" && mkdir "$work/src" || return 1
    if ! { git -C "$root" archive --format=tar "$hash" | tar -x -C "$work/src"; } \
        || ! { cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            && cmake --build "$work/build" -j2 --target varno; } > "$work/log.txt" 2>&1; then
        tail -n 30 "$work/log.txt" >&2
        echo "Build of ${hash:0:10} failed (log above)" >&2
        rm -rf "$work"
        return 1
    fi
    cp "$work/build/varno" "$program.part.$$" && mv -f "$program.part.$$" "$program" || return 1
    rm -rf "$work"
    echo "$program"
}

# Makes every word that names a file or folder relative to ROOT absolute, so
# that an argument list written from the project root works from any folder.
# The result is left in the array bench_words.
bench_absolute_paths() {
    local root="$1" word
    shift
    bench_words=()
    for word in "$@"; do
        if [[ "$word" != /* && "$word" != -* && -e "$root/$word" ]]; then
            word="$root/$word"
        fi
        bench_words+=("$word")
    done
}

# Reads GNU time's verbose report FILE and prints "seconds peak_KiB".
bench_time_figures() {
    local file="$1" wall seconds peak
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$file")"
    seconds="$(awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }' <<< "$wall")"
    peak="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$file")"
    echo "$seconds $peak"
}

# Runs PROGRAM with ARGS in the fresh folder DIR (created; the solver appends
# to files there and in DIR/output), console in DIR/console.txt, GNU time's
# report in DIR/time.txt. Fails with the console's end when the solver does.
bench_run() {
    local dir="$1" program="$2"
    shift 2
    mkdir -p "$dir"
    if ! (cd "$dir" && /usr/bin/time -v -o time.txt "$program" "$@" < /dev/null > console.txt 2>&1); then
        tail -n 20 "$dir/console.txt" >&2
        echo "Failed: $program $*" >&2
        return 1
    fi
}

# Prints the summary line of the run in DIR without its mean-time field (the
# fifth), which is the only one that differs between identical searches.
bench_summary_without_time() {
    cut -d, -f1-4,6- "$1/output/all_final_output.csv"
}

# Prints the median of the numbers given as arguments.
bench_median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
