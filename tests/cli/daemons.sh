# Sourced by the tests that start daemons of their own, with their logs in "$work"/*.log.

# FreePorts N: N distinct ports that nothing listens on now, below the range the kernel hands out
# on its own.
FreePorts() {
    local ports=() port
    while [ ${#ports[@]} -lt "$1" ]; do
        port=$((20000 + RANDOM % 12000))
        [[ -z "$(ss -Hltn "sport = :$port")" && " ${ports[*]} " != *" $port "* ]] && ports+=("$port")
    done
    echo "${ports[@]}"
}

# WaitFor SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; past SECONDS fails, naming WHAT
# and the last line of each log.
WaitFor() {
    local seconds=$1 what=$2
    shift 2
    timeout "$seconds" bash -c 'until "$@" </dev/null >/dev/null 2>&1; do sleep 0.2; done' _ "$@" ||
        { echo "FAIL: $what not ready in ${seconds}s" >&2; tail -qn 1 "$work"/*.log >&2; exit 1; }
}

# StopDaemons PID...: terminates them, and kills any still there after 10 seconds.
StopDaemons() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        timeout 10 tail --pid="$pid" -f /dev/null || kill -9 "$pid" 2>/dev/null || true
    done
}
