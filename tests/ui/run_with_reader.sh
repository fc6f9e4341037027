#!/usr/bin/env bash
# Runs the main window's reader test under Wine with a COM port linked to an mdb-sim pty, and
# takes the screenshot of the main window that the test asks for (ImageMagick's import, on the
# display the test runs on).
#
#   run_with_reader.sh TEST.exe MDB_SIM WINEPREFIX SCREENSHOT.png
set -u
test_exe=$1
MDB_SIM=$2
export WINEPREFIX=$3
shot=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
port=12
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

rm -f "$shot"
CASSIVO_TEST_COM_PORT=$port CASSIVO_SCREENSHOT_DIR=$tmp "$root/scripts/wine-run" "$test_exe" &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
    if [[ -f "$tmp/request" && ! -f "$tmp/taken" ]]; then
        geometry=$(tr -d '\r\n' <"$tmp/request")
        sleep 0.5 # the X server shows what the window last drew
        import -window root -crop "$geometry" +repage "$shot" || echo "import failed"
        touch "$tmp/taken"
    fi
    sleep 0.1
done
wait "$test_pid"
status=$?

if [[ $status -eq 0 && ! -s "$shot" ]]; then
    echo "FAILED: no screenshot of the main window in $shot"
    status=1
fi
[[ -s "$shot" ]] && echo "screenshot: $shot"
exit $status
