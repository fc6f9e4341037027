#!/usr/bin/env bash
# Runs a UI test under Wine with a COM port linked to an mdb-sim pty, telling the port's number in
# CASSIVO_TEST_COM_PORT, and takes the screenshot the test asks for when one is named (ImageMagick's
# import, on the display the test runs on).
#
#   run_with_reader.sh TEST.exe MDB_SIM WINEPREFIX PORT [SCREENSHOT.png]
set -u
test_exe=$1
MDB_SIM=$2
export WINEPREFIX=$3
port=$4
shot=${5:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
source "$root/scripts/lib/wine.sh"
source "$root/scripts/lib/mdb-sim.sh"
link=$(wine_com_port $port)
cleanup() {
    mdb_sim_stop_all
    stop_xvfb
    rm -rf "$tmp"
}
trap cleanup EXIT

# The screenshot needs to know the display: start one of our own when none is given.
use_display || { echo "Xvfb did not start"; exit 1; }
prepare_wine_prefix || exit 1

mdb_sim_start "$link" --quiet || { echo "mdb-sim did not link $link"; exit 1; }

[[ -n $shot ]] && rm -f "$shot"
CASSIVO_TEST_COM_PORT=$port CASSIVO_SCREENSHOT_DIR=$tmp "$root/scripts/wine-run" "$test_exe" &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
    if [[ -n $shot && -f "$tmp/request" && ! -f "$tmp/taken" ]]; then
        geometry=$(tr -d '\r\n' <"$tmp/request")
        sleep 0.5 # the X server shows what the window last drew
        import -window root -crop "$geometry" +repage "$shot" || echo "import failed"
        touch "$tmp/taken"
    fi
    sleep 0.1
done
wait "$test_pid"
status=$?

if [[ -n $shot ]]; then
    if [[ $status -eq 0 && ! -s "$shot" ]]; then
        echo "FAILED: no screenshot of the main window in $shot"
        status=1
    fi
    [[ -s "$shot" ]] && echo "screenshot: $shot"
fi
exit $status
