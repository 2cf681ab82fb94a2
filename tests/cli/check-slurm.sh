#!/usr/bin/env bash
# The Slurm example on a one-node cluster of its own: munged, slurmctld and slurmd with their
# configuration, sockets and state in a temporary folder, listening on 127.0.0.1 only, all stopped
# on the way out. The job array's joined parts must equal one run over the list byte for byte.
# Usage: check-slurm.sh QUINTAREL-CLI EXAMPLES-SLURM-FOLDER
set -euo pipefail
cli=$(realpath "$1")
examples=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
source "$here/daemons.sh"

work=$(mktemp -d)
daemons=()
# Job steps run in sessions of their own, and a step whose slurmd is gone ignores SIGTERM: every
# session but ours that holds a process of this cluster (its SLURM_CONF) is killed.
KillJobSessions() {
    local own environ sid
    own=$(ps -o sid= -p $$)
    for environ in $(grep -lzxF "SLURM_CONF=$SLURM_CONF" /proc/[0-9]*/environ 2>/dev/null); do
        sid=$(ps -o sid= -p "$(basename "$(dirname "$environ")")") || continue
        if [ "$sid" -ne "$own" ]; then pkill -KILL -s "$sid" || true; fi
    done
}
StopAll() {
    if [ -n "${SLURM_CONF:-}" ]; then KillJobSessions; fi
    StopDaemons "${daemons[@]}"
    rm -rf "$work"
}
trap StopAll EXIT
trap 'exit 1' INT TERM
# munged refuses a socket in a folder that others cannot enter.
chmod 711 "$work"

mungekey --create --keyfile="$work/munge.key"
munged --foreground --socket="$work/munge.socket" --key-file="$work/munge.key" --pid-file="$work/munged.pid" \
    --seed-file="$work/munged.seed" --log-file=/dev/null </dev/null >"$work/munged.log" 2>&1 &
daemons+=($!)
WaitFor 10 munged munge --socket="$work/munge.socket" --no-input

read -r ctld_port slurmd_port < <(FreePorts 2)
user=$(id -un)
host=$(hostname -s)
export SLURM_CONF="$work/slurm.conf"
mkdir "$work/state" "$work/spool"
cat >"$SLURM_CONF" <<CONF
ClusterName=quintarel-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge.socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
# More CPUs than the machine has, so that every task of the array starts at once.
SlurmdParameters=config_overrides
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=12 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=10 State=UP
CONF

slurmctld -D </dev/null >"$work/slurmctld.log" 2>&1 &
daemons+=($!)
WaitFor 30 slurmctld scontrol ping
slurmd -D </dev/null >"$work/slurmd.log" 2>&1 &
daemons+=($!)
WaitFor 30 "the node" bash -c '[ "$(sinfo -h -o %T)" = idle ]'

MakeCorpus "$work"

export QUINTAREL_CLI="$cli"
cd "$work"
# More tasks than ten, so that the join must count, and shares of unequal length.
join=$(bash "$examples/submit.sh" "$work/list" 12 "$work/joined" "${corpus_query[@]}")
JobState() { scontrol -o show job "$join" | grep -o 'JobState=[A-Z_]*'; }
WaitFor 60 "the join step" bash -c "! scontrol -o show job $join | grep -Eq 'JobState=(PENDING|RUNNING|COMPLETING)'"
[ "$(JobState)" = JobState=COMPLETED ] ||
    { echo "FAIL: the join step ended $(JobState)" >&2; tail -qn 1 "$work/joined.parts"/*.log >&2; exit 1; }

ExpectOneRun "$cli" "$work" "$work/joined" "the job array's joined parts"
echo "the same from a Slurm job array"
