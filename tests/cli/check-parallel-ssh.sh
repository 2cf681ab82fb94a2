#!/usr/bin/env bash
# The README's GNU parallel recipe across machines: -S names an sshd of the test's own (on a
# loopback port, with keys made for the test and its configuration in a temporary folder) and the
# local machine at once. The rows must equal one run over the list byte for byte, and the joblog
# must show jobs on both.
# Usage: check-parallel-ssh.sh QUINTAREL-CLI
set -euo pipefail
cli=$(realpath "$1")
source "$(dirname "$0")/corpus.sh"
source "$(dirname "$0")/daemons.sh"

work=$(mktemp -d)
sshd=""
StopAll() {
    if [ -n "$sshd" ]; then StopDaemons "$sshd"; fi
    rm -rf "$work"
}
trap StopAll EXIT
trap 'exit 1' INT TERM

port=$(FreePorts 1)
user=$(id -un)
ssh-keygen -q -t ed25519 -N '' -C quintarel-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C quintarel-test-client -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
echo "quintarel-test $(cat "$work/host_key.pub")" >"$work/known_hosts"

cat >"$work/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
PrintLastLog no
CONF
cat >"$work/ssh_config" <<CONF
Host quintarel-test
    HostName 127.0.0.1
    Port $port
    User $user
    IdentityFile $work/client_key
    IdentitiesOnly yes
    HostKeyAlias quintarel-test
    UserKnownHostsFile $work/known_hosts
    GlobalKnownHostsFile /dev/null
    StrictHostKeyChecking yes
    BatchMode yes
    ConnectTimeout 5
CONF

# sshd started as root wants its privilege separation folder, made by its service otherwise.
if [ "$(id -u)" -eq 0 ]; then mkdir -p /run/sshd; fi
/usr/sbin/sshd -D -e -f "$work/sshd_config" </dev/null >"$work/sshd.log" 2>&1 &
sshd=$!
export PARALLEL_SSH="ssh -F $work/ssh_config"
WaitFor 30 "an ssh login to the test's sshd" $PARALLEL_SSH quintarel-test true

MakeCorpus "$work"
# The README's recipe, with 5 paths a job so that both machines get some.
timeout 120 parallel -S quintarel-test,: --joblog "$work/joblog" --pipe -N 5 --keep-order \
    "$cli ${corpus_query[*]} --files-from - || [ \$? -eq 4 ]" <"$work/list" >"$work/rows"

for host in quintarel-test :; do
    cut -f 2 "$work/joblog" | grep -qx -- "$host" || { echo "FAIL: no job ran on $host" >&2; exit 1; }
done
ExpectOneRun "$cli" "$work" "$work/rows" "the rows from two machines"
echo "the same from parallel over ssh"
