# Waiting with a deadline, for the scripts and test scripts. Source it; it sets nothing by itself.

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds, tried every 0.1 s; false when it
# has not within SECONDS.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# process_ended PID: true once the process PID has ended.
process_ended() { ! kill -0 "$1" 2>/dev/null; }
