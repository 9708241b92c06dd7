#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for the tests of varno-kit campaign
# --slurm: munged, slurmctld and slurmd as root, everything they write (state,
# spool, logs, pid files, the munge socket) in DIR, on a free pair of ports,
# so that it touches nothing of a Slurm the machine may run already.
#
#   slurm_cluster.sh start DIR   writes DIR/slurm.conf, starts the daemons and
#                                returns once the node takes jobs; the Slurm
#                                commands reach this cluster with
#                                SLURM_CONF=DIR/slurm.conf
#   slurm_cluster.sh stop DIR    cancels what still runs there and stops the
#                                daemons by their pid files
#
# Needs root and the Debian packages slurm-wlm and munge (scripts/setup.sh --test).
set -euo pipefail

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}
(($# == 2)) || usage
action="$1"
dir="$2"

# A requeued job waits for the credential lifetime before it may start again
# (two minutes by default); ten seconds keep the tests short and still leave a
# batch launch on one node ample time.
credential_seconds=10

# Two consecutive TCP ports that nothing here uses, from a random start so
# that clusters started side by side do not race for the same pair.
free_port_pair() {
    local -A used=()
    local line port tries
    # The local address is the second field of /proc/net/tcp*, ADDRESS:PORT in hex.
    while read -r _ line _; do
        [[ "$line" == *:* ]] && used[$((16#${line##*:}))]=1
    done < <(cat /proc/net/tcp /proc/net/tcp6 2> /dev/null)
    for ((tries = 0; tries < 200; tries++)); do
        port=$((20000 + RANDOM % 20000))
        if [[ -z "${used[$port]:-}" && -z "${used[$((port + 1))]:-}" ]]; then
            echo "$port"
            return 0
        fi
    done
    echo "slurm_cluster.sh: no free pair of ports found" >&2
    return 1
}

# Waits up to a minute for a command to succeed.
wait_until() {
    local tries
    for ((tries = 0; tries < 600; tries++)); do
        if "$@" > /dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

node_idle() {
    [[ "$(SLURM_CONF="$dir/slurm.conf" sinfo --noheader --format=%T 2>/dev/null)" == idle ]]
}

fail_start() {
    echo "slurm_cluster.sh: $1; the logs are in $dir" >&2
    for log in "$dir"/munge/munged.log "$dir"/slurmctld.log "$dir"/slurmd.log; do
        [[ -f "$log" ]] && tail -n 20 "$log" >&2
    done
    stop_daemons
    exit 1
}

start() {
    [[ "$(id -u)" == 0 ]] || {
        echo "slurm_cluster.sh: slurmd must run as root" >&2
        exit 1
    }
    for program in munged slurmctld slurmd sinfo; do
        command -v "$program" > /dev/null || {
            echo "slurm_cluster.sh: $program is missing: apt-get install slurm-wlm munge (or bash scripts/setup.sh --test)" >&2
            exit 1
        }
    done
    [[ -r /etc/munge/munge.key ]] || {
        echo "slurm_cluster.sh: no /etc/munge/munge.key (the munge package makes it)" >&2
        exit 1
    }
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    # munged refuses a socket folder that not everybody may enter, and a key
    # that is not root's own.
    chmod 755 "$dir"
    mkdir -p "$dir/munge" "$dir/state" "$dir/spool"
    chmod 755 "$dir/munge"
    install -m 400 /etc/munge/munge.key "$dir/munge/munge.key"

    local port host cpus memory
    port="$(free_port_pair)"
    host="$(hostname -s)"
    cpus="$(nproc --all)"
    # Slurm wants a little less than the kernel reports, or it drains the node.
    memory="$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.9) }' /proc/meminfo)"
    cat > "$dir/slurm.conf" << EOF
ClusterName=varno-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket,cred_expire=$credential_seconds
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
# Jobs whose start time has come (a requeued one after its hold) wait for the
# next pass of the scheduling loop: every two seconds rather than every minute.
SchedulerParameters=sched_interval=2
MpiDefault=none
SwitchType=switch/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
ReturnToService=2
KillWait=30
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF

    munged --socket="$dir/munge/munge.socket" --pid-file="$dir/munge/munged.pid" \
        --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" \
        --key-file="$dir/munge/munge.key" || fail_start "munged did not start"
    SLURM_CONF="$dir/slurm.conf" slurmctld -c -f "$dir/slurm.conf" || fail_start "slurmctld did not start"
    SLURM_CONF="$dir/slurm.conf" slurmd -f "$dir/slurm.conf" || fail_start "slurmd did not start"
    wait_until node_idle || fail_start "the node did not become idle within a minute"
    echo "SLURM_CONF=$dir/slurm.conf"
}

# Ends the daemon whose pid file is given, and waits for it to go.
stop_by_pid_file() {
    local file="$1" pid
    [[ -f "$file" ]] || return 0
    pid="$(cat "$file")"
    [[ -n "$pid" ]] && kill -0 "$pid" 2> /dev/null || return 0
    kill -TERM "$pid" 2> /dev/null || true
    wait_until gone "$pid" || kill -KILL "$pid" 2> /dev/null || true
}

gone() {
    ! kill -0 "$1" 2> /dev/null
}

no_jobs_left() {
    [[ -z "$(squeue --noheader --format=%A 2> /dev/null)" ]]
}

stop_daemons() {
    stop_by_pid_file "$dir/slurmd.pid"
    stop_by_pid_file "$dir/slurmctld.pid"
    stop_by_pid_file "$dir/munge/munged.pid"
}

stop() {
    [[ -d "$dir" ]] || return 0
    dir="$(cd "$dir" && pwd)"
    # A job's processes outlive slurmd, so the jobs go first.
    if [[ -f "$dir/slurm.conf" && -f "$dir/slurmctld.pid" ]]; then
        export SLURM_CONF="$dir/slurm.conf"
        local jobs
        jobs="$(squeue --noheader --format=%A 2> /dev/null | tr '\n' ' ')"
        if [[ -n "${jobs// /}" ]]; then
            # shellcheck disable=SC2086 # one word per job id
            scancel $jobs 2> /dev/null || true
            wait_until no_jobs_left || true
        fi
    fi
    stop_daemons
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
