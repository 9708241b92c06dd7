#!/bin/sh
# Stands in for ssh in the campaign tests: takes the host and ssh's options
# as ssh does, then hands the remote command to a shell here, joined with
# blanks exactly as ssh would send it, so the quoting parallel does for a
# remote host is put to the test without a remote host. Each call is noted
# in $FAKE_SSH_LOG. With $FAKE_SSH_RUN_NOTHING set it runs nothing and
# succeeds, as parallel's wrapper does on a host where it finds no shell.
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
[ -n "$FAKE_SSH_RUN_NOTHING" ] && exit 0
exec sh -c "$*"
