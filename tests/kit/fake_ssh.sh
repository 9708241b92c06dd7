#!/bin/sh
# Stands in for ssh in the campaign tests: takes the host and ssh's options
# as ssh does, then hands the remote command to a shell here, joined with
# blanks exactly as ssh would send it, so the quoting parallel does for a
# remote host is put to the test without a remote host. Each call is noted
# in $FAKE_SSH_LOG. With $FAKE_SSH_RUN_NOTHING set it runs no job and
# succeeds, as parallel's wrapper does on a host where it finds no shell.
# parallel's probes of the host are answered in every case as a host of
# $FAKE_SSH_CPUS threads (2 unless set) that allows as many logins as asked
# would answer them, whatever this machine has: how many jobs parallel
# starts on the host then depends on the test alone.
# With $FAKE_SSH_DISK set, the host has a disk of its own: every command
# runs where the folder $FAKE_SSH_DISK stands in place of the folder
# $FAKE_SSH_OVER (a private mount namespace), so that files reach the host
# and come back only as parallel's transfers bring them. With
# $FAKE_SSH_NO_RETURN set, nothing can be copied back from the host.
while [ $# -gt 0 ]; do
    case "$1" in
        -l | -p | -o | -S | -i | -F | -e) shift 2 ;;
        --) shift; break ;;
        -*) shift ;;
        *) break ;;
    esac
done
host="$1"
shift
[ "$1" = "--" ] && shift
[ -n "$FAKE_SSH_LOG" ] && echo "$host" >> "$FAKE_SSH_LOG"
case "$*" in
    "exec parallel --number-of-"*) echo "${FAKE_SSH_CPUS:-2}"; exit 0 ;;
    "exec echo simultaneouslogin") echo simultaneouslogin; exit 0 ;;
esac
[ -n "$FAKE_SSH_RUN_NOTHING" ] && exit 0
case "$*" in
    *"rsync --server --sender"*) [ -n "$FAKE_SSH_NO_RETURN" ] && exit 12 ;;
esac
if [ -n "$FAKE_SSH_DISK" ]; then
    # The folder is mounted over in a fresh namespace of its own, then the
    # command runs in the working folder as seen through the mount.
    exec unshare --map-root-user --mount sh -c \
        'mount --bind "$FAKE_SSH_DISK" "$FAKE_SSH_OVER" && cd "$PWD" && exec sh -c "$1"' fake-host "$*"
fi
exec sh -c "$*"
