#!/usr/bin/env bash
# Runs the Win32 serial port tests under Wine with COM9 and COM10 linked to mdb-sim ptys, then
# checks what reached the other end and the diagnostic log file in the Wine user's Documents.
#
#   run_with_com_ports.sh TEST.exe MDB_SIM WINEPREFIX
set -u
test_exe=$1
sim=$2
export WINEPREFIX=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -f "$WINEPREFIX/dosdevices/com9" "$WINEPREFIX/dosdevices/com10"
    rm -rf "$tmp"
}
trap cleanup EXIT

"$root/scripts/wine-run" "$test_exe" --gtest_list_tests >/dev/null # creates the prefix if needed
documents="$WINEPREFIX/drive_c/users/$(id -un)/Documents"
rm -f "$documents/VUR2URA.log"

for n in 9 10; do
    "$sim" --quiet --link "$WINEPREFIX/dosdevices/com$n" --record-bytes "$tmp/com$n.bytes" </dev/null &
    pids+=($!)
done
source "$root/scripts/lib/wine.sh"
for n in 9 10; do
    wait_for_link "$WINEPREFIX/dosdevices/com$n"
done

"$root/scripts/wine-run" "$test_exe"
status=$?
sleep 0.3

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
