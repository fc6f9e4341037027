#!/usr/bin/env bash
# The reader test tool against mdb-sim: detect, an approved and a declined vend, no adapter, bad
# usage. Natively the simulator's pty is linked in a COM folder of our own; with --wine PREFIX the
# Windows tool runs under Wine and the pty is linked as the prefix's COM port.
#
#   reader_tool_against_simulator.sh READER MDB_SIM [--wine PREFIX]
set -u
reader=$1
sim=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/wine.sh"
tmp=$(mktemp -d)
sim_pid=""
cleanup() {
    [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    [[ -n "${comdir:-}" && "${wine:-}" == yes ]] && rm -f "$comdir/com7"
    rm -rf "$tmp"
}
trap cleanup EXIT

if [[ "${3:-}" == "--wine" ]]; then
    wine=yes
    export WINEPREFIX=$4
    comdir=$WINEPREFIX/dosdevices
    run=("$root/scripts/wine-run" "$reader")
    # Make sure the prefix exists before linking into it.
    "$root/scripts/wine-run" "$reader" --help >/dev/null
else
    wine=no
    comdir=$tmp/com
    mkdir -p "$comdir"
    export CASSIVO_COM_DIR=$comdir
    run=("$reader")
fi

failures=0
check() { # description, condition...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

start_sim() {
    : >"$tmp/transcript.txt"
    "$sim" --quiet --link "$comdir/com7" --transcript "$tmp/transcript.txt" --result-delay 1200 "$@" </dev/null &
    sim_pid=$!
    wait_for_link "$comdir/com7" && return
    echo "mdb-sim did not start"
    exit 1
}
stop_sim() {
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=""
}

"${run[@]}" vend >"$tmp/out.txt" 2>&1
check "bad usage exits 64" test $? -eq 64
check "bad usage names the problem" grep -q "AMOUNT is required" "$tmp/out.txt"
check "bad usage points to --help" grep -q -- "--help" "$tmp/out.txt"

"${run[@]}" --help >"$tmp/out.txt" 2>&1
check "--help exits 0" test $? -eq 0
check "--help prints the usage" grep -q "usage:" "$tmp/out.txt"

"${run[@]}" detect --ports 5-7 >"$tmp/out.txt" 2>&1
check "no adapter exits 2" test $? -eq 2

start_sim
"${run[@]}" detect --ports 5-9 >"$tmp/out.txt" 2>&1
status=$?
check "detect finds the adapter" test $status -eq 0
check "detect names the port" grep -q "Adapter found on COM7" "$tmp/out.txt"
check "detect shows the versions" grep -q "F/W 3.0.4.2, H/W: 2.1" "$tmp/out.txt"
check "detect shows the configuration" grep -q "Feature level=3, currency=1978" "$tmp/out.txt"

stop_sim
# A customer presents a card every two seconds while the reader is idle.
start_sim --customer-every 2
"${run[@]}" vend 150 3 --ports 7-7 --authorization-first --timeout 40 >"$tmp/out.txt" 2>&1
status=$?
stop_sim
cat "$tmp/out.txt" | sed 's/^/    /'
check "authorization-first vend approved (exit 0)" test $status -eq 0
check "vend request on the wire" grep -q "< D,REQ,1.50,3" "$tmp/transcript.txt"
check "vend ended after the approval" grep -q "< D,END$" "$tmp/transcript.txt"

start_sim --decline-every 1
"${run[@]}" vend 150 3 --ports 7-7 --selection-first --timeout 40 >"$tmp/out.txt" 2>&1
status=$?
stop_sim
check "selection-first vend declined (exit 3)" test $status -eq 3
check "declined outcome printed" grep -q "Outcome: declined" "$tmp/out.txt"
check "no vend end after a decline" bash -c "! grep -q '< D,END$' '$tmp/transcript.txt'"
check "stop sequence sent" grep -q "< D,END,-1" "$tmp/transcript.txt"

# An adapter unplugged while the tool monitors it: the port is given up.
mkfifo "$tmp/sim.in"
"$sim" --quiet --link "$comdir/com7" --transcript "$tmp/transcript.txt" <"$tmp/sim.in" &
sim_pid=$!
exec 8>"$tmp/sim.in"
wait_for_link "$comdir/com7"
"${run[@]}" monitor --ports 7-7 >"$tmp/out.txt" 2>&1 &
monitor_pid=$!
for _ in $(seq 200); do grep -q "state INIT" "$tmp/out.txt" && break; sleep 0.1; done
echo unplug >&8
for _ in $(seq 150); do kill -0 $monitor_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $monitor_pid 2>/dev/null; then
    kill $monitor_pid
    status=124
else
    wait $monitor_pid
    status=$?
fi
exec 8>&-
check "unplugged adapter noticed by the monitor (exit 2)" test $status -eq 2
check "monitor says the adapter went away" grep -q "The adapter went away." "$tmp/out.txt"

[[ $failures -eq 0 ]]
