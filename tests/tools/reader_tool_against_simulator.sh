#!/usr/bin/env bash
# The reader test tool against mdb-sim: detect, an approved and a declined vend, no adapter, bad
# usage. Natively the simulator's pty is linked in a COM folder of our own; with --wine PREFIX the
# Windows tool runs under Wine and the pty is linked as the prefix's COM port.
#
#   reader_tool_against_simulator.sh READER MDB_SIM [--wine PREFIX]
set -u
reader=$1
MDB_SIM=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/wait.sh"
source "$root/scripts/lib/wine.sh"
source "$root/scripts/lib/mdb-sim.sh"
tmp=$(mktemp -d)
cleanup() {
    mdb_sim_stop_all
    rm -rf "$tmp"
}
trap cleanup EXIT

if [[ "${3:-}" == "--wine" ]]; then
    export WINEPREFIX=$4
    prepare_wine_prefix || exit 1
    port=$(wine_com_port 7)
    run=("$root/scripts/wine-run" "$reader")
else
    export CASSIVO_COM_DIR=$tmp/com
    mkdir -p "$CASSIVO_COM_DIR"
    port=$CASSIVO_COM_DIR/com7
    run=("$reader")
fi

source "$root/scripts/lib/check.sh"

start_sim() {
    : >"$tmp/transcript.txt"
    mdb_sim_start "$port" --quiet --transcript "$tmp/transcript.txt" --result-delay 1200 "$@" && return
    echo "mdb-sim did not start"
    exit 1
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

mdb_sim_stop_all
# A customer presents a card every two seconds while the reader is idle.
start_sim --customer-every 2
"${run[@]}" vend 150 3 --ports 7-7 --authorization-first --timeout 40 >"$tmp/out.txt" 2>&1
status=$?
mdb_sim_stop_all
cat "$tmp/out.txt" | sed 's/^/    /'
check "authorization-first vend approved (exit 0)" test $status -eq 0
check "vend request on the wire" grep -q "< D,REQ,1.50,3" "$tmp/transcript.txt"
check "vend ended after the approval" grep -q "< D,END$" "$tmp/transcript.txt"

start_sim --decline-every 1
"${run[@]}" vend 150 3 --ports 7-7 --selection-first --timeout 40 >"$tmp/out.txt" 2>&1
status=$?
mdb_sim_stop_all
check "selection-first vend declined (exit 3)" test $status -eq 3
check "declined outcome printed" grep -q "Outcome: declined" "$tmp/out.txt"
check "no vend end after a decline" bash -c "! grep -q '< D,END$' '$tmp/transcript.txt'"
check "stop sequence sent" grep -q "< D,END,-1" "$tmp/transcript.txt"

# An adapter unplugged while the tool monitors it: the port is given up.
mdb_sim_start --commands "$tmp/sim.in" "$port" --quiet --transcript "$tmp/transcript.txt"
: >"$tmp/out.txt" # the wait below must not see the last run's "state INIT"
"${run[@]}" monitor --ports 7-7 >"$tmp/out.txt" 2>&1 &
monitor_pid=$!
wait_until 20 grep -q "state INIT" "$tmp/out.txt"
echo unplug >&8
if wait_until 15 process_ended $monitor_pid; then
    wait $monitor_pid
    status=$?
else
    kill $monitor_pid
    status=124
fi
exec 8>&-
check "unplugged adapter noticed by the monitor (exit 2)" test $status -eq 2
check "monitor says the adapter went away" grep -q "The adapter went away." "$tmp/out.txt"
((failures)) && { echo "--- the tool's last output"; cat "$tmp/out.txt"; }

[[ $failures -eq 0 ]]
