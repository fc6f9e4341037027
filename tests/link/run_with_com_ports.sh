#!/usr/bin/env bash
# Runs the Win32 serial port tests under Wine with COM9 and COM10 linked to mdb-sim ptys, then
# checks what reached the other end and the diagnostic log file in the Wine user's Documents.
#
#   run_with_com_ports.sh TEST.exe MDB_SIM WINEPREFIX
set -u
test_exe=$1
MDB_SIM=$2
export WINEPREFIX=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/wine.sh"
source "$root/scripts/lib/mdb-sim.sh"
tmp=$(mktemp -d)
cleanup() {
    mdb_sim_stop_all
    rm -rf "$tmp"
}
trap cleanup EXIT

prepare_wine_prefix || exit 1
documents=$(wine_documents)
rm -f "$documents/VUR2URA.log"

for n in 9 10; do
    mdb_sim_start "$(wine_com_port $n)" --quiet --record-bytes "$tmp/com$n.bytes"
done

"$root/scripts/wine-run" "$test_exe"
status=$?
# mdb-sim records the poll the test sent to COM10 as it reads it.
has_bytes() { (($(stat -c %s "$1" 2>/dev/null || echo 0) >= $2)); }
wait_until 5 has_bytes "$tmp/com10.bytes" 9

if [[ "$(od -An -c "$tmp/com10.bytes" | tr -s ' ')" != " D , S T A T U S \n" ]]; then
    echo "FAILED: COM10 received $(od -An -c "$tmp/com10.bytes" 2>/dev/null), not the nine bytes of the poll"
    status=1
fi
if ! grep -q $'^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]: Attempting to open: COM9\r$' "$documents/VUR2URA.log" ||
    ! grep -q $': Closing: COM9\r$' "$documents/VUR2URA.log" ||
    ! grep -q $': event line \xe9\r$' "$documents/VUR2URA.log"; then
    echo "FAILED: the diagnostic log in $documents does not hold the expected lines:"
    cat -A "$documents/VUR2URA.log" 2>/dev/null
    status=1
fi
exit $status
